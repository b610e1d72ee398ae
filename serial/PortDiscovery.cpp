/*
 * Lists the serial ports found in a sysfs directory as device paths. ListSerialPorts passes each
 * directory entry to IsSerialPort, which checks its driver links and, for serial8250 entries, asks
 * the device itself. The accepted paths are then sorted with PortsOutOfOrder as the test for
 * swapping neighbours.
 */
#include "PortDiscovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace quillet {

namespace {

// Inserts '0's at the start of the trailing run of digits (at the end if there is none)
// until s is len characters long.
std::string ZeroFilled(const std::string& s, std::size_t len) {
  // "ttyUSB2" filled to 8 characters becomes "ttyUSB02".
  if (s.size() >= len) return s;
  std::size_t start = s.size();
  while (start > 0 && s[start - 1] >= '0' && s[start - 1] <= '9') --start;
  std::string out = s;
  out.insert(start, len - s.size(), '0');
  return out;
}

std::string LinkTarget(const std::string& path) {
  char buf[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string LastComponent(const std::string& path) {
  std::string p = path;
  while (!p.empty() && p.back() == '/') p.pop_back();
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The legacy PC driver registers ttyS entries with or without hardware: ask the UART type.
bool Has8250Uart(const std::string& node) {
  const int fd = ::open(node.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  serial_struct info{};
  // A node that cannot be opened or does not answer the request counts as having no UART and is
  // left out of the list.
  const bool ok = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
  ::close(fd);
  return ok;
}

}  // namespace

bool PortsOutOfOrder(const std::string& a, const std::string& b) {
  const std::size_t pa = a.find("ttyS");
  const std::size_t pb = b.find("ttyS");
  if (pa != std::string::npos && pb == std::string::npos) return true;
  // Reached with unequal positions when only b is a ttyS port, which is already the wanted order,
  // or when the name starts at different places.
  if (pa != pb) return false;
  const std::size_t len = std::max(a.size(), b.size());
  // The comparison must stay strict: if equal names counted as out of order, SortPorts would swap
  // them forever.
  return ZeroFilled(a, len) > ZeroFilled(b, len);
}

void SortPorts(std::vector<std::string>& ports) {
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < ports.size(); ++i) {
      if (PortsOutOfOrder(ports[i], ports[i + 1])) {
        std::swap(ports[i], ports[i + 1]);
        exchanged = true;
      }
    }
  }
}

bool IsSerialPort(const std::string& name, const std::string& sysRoot, const std::string& devDir) {
  if (name.empty() || name == "." || name == "..") return false;
  const std::string d = sysRoot + "/" + name;
  struct stat st {};
  // Virtual consoles and pseudo-terminals have no driver.
  if (stat((d + "/device/driver").c_str(), &st) != 0) return false;
  // lstat looks at the link itself; stat would follow it and never report a symbolic link.
  if (lstat((d + "/device").c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  const std::string driver = LastComponent(LinkTarget(d + "/device/driver"));
  if (driver != "serial8250") return true;
  return Has8250Uart(devDir + "/" + name);
}

std::vector<std::string> ListSerialPorts(const std::string& sysRoot, const std::string& devDir) {
  std::vector<std::string> ports;
  if (DIR* dir = opendir(sysRoot.c_str())) {
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (IsSerialPort(name, sysRoot, devDir)) ports.push_back(devDir + "/" + name);
    }
    closedir(dir);
  }
  // A directory that cannot be opened ends here too, and the single entry is display text, not a
  // path.
  if (ports.empty()) return {NoPortsFound};
  SortPorts(ports);
  return ports;
}

}  // namespace quillet
