/*
 * Tells device paths from network addresses by the scheme prefix and splits a network name into
 * host and service. The prefix alone decides the kind, so a malformed network name still counts as
 * one until ParseNetworkPort rejects it.
 */
#include "PortName.h"

#include <cctype>

namespace quillet {

namespace {
constexpr std::string_view TcpScheme = "tcp://";
constexpr std::string_view Rfc2217Scheme = "rfc2217://";

bool ValidTcpPort(std::string_view s) {
  // Five digits at most keep v within 99999, so it cannot overflow.
  if (s.empty() || s.size() > 5) return false;
  long v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + (c - '0');
  }
  return v >= 1 && v <= 65535;
}
}  // namespace

PortKind PortKindOf(std::string_view port) {
  if (port.starts_with(Rfc2217Scheme)) return PortKind::Rfc2217;
  if (port.starts_with(TcpScheme)) return PortKind::Tcp;
  return PortKind::Device;
}

bool ParseNetworkPort(std::string_view port, NetworkAddress& out) {
  const PortKind kind = PortKindOf(port);
  if (kind == PortKind::Device) return false;
  std::string_view rest = port.substr(kind == PortKind::Tcp ? TcpScheme.size() : Rfc2217Scheme.size());
  std::string_view host, service;
  if (rest.starts_with('[')) {
    const std::size_t close = rest.find(']');
    // In "[::1]:23" close is 4, so host is "::1" and service starts at 6; the size test keeps
    // rest[close + 1] in range.
    if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':') return false;
    host = rest.substr(1, close - 1);
    service = rest.substr(close + 2);
  } else {
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return false;
    host = rest.substr(0, colon);
    service = rest.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) return false;  // IPv6 needs brackets
  }
  if (host.empty() || host.find_first_of("/ ") != std::string_view::npos || !ValidTcpPort(service)) return false;
  // Written only once every check has passed, so a false return leaves out untouched.
  out.Kind = kind;
  out.Host = std::string(host);
  out.Service = std::string(service);
  return true;
}

}  // namespace quillet
