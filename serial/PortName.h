// What a port name names: a device node, or a port served over the network
// ("rfc2217://HOST:PORT" for telnet with COM-port control, "tcp://HOST:PORT" for raw
// bytes).  HOST may be a name, an IPv4 address or an IPv6 address in brackets.
#pragma once
#include <string>
#include <string_view>

namespace quillet {

enum class PortKind : int { Device, Tcp, Rfc2217 };

struct NetworkAddress {
  PortKind Kind = PortKind::Device;
  std::string Host;
  std::string Service;  // the TCP port, decimal
};

PortKind PortKindOf(std::string_view port);
// True for a well-formed network port name; false for a device path or a malformed
// network name (empty host, missing or non-numeric port, port 0 or above 65535).
bool ParseNetworkPort(std::string_view port, NetworkAddress& out);

}  // namespace quillet
