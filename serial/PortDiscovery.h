// The serial ports the connect dialog offers, found under /sys/class/tty.
// The roots are parameters so that tests can build a fake tree.
#pragma once
#include <string>
#include <vector>

namespace quillet {

// The single entry of an empty port list (two blanks, hyphen, blank, text, blank, hyphen, two blanks).
inline constexpr const char* NoPortsFound = "  - no ports found -  ";

// devDir + "/" + name of every serial port, sorted; or just NoPortsFound.
std::vector<std::string> ListSerialPorts(const std::string& sysRoot = "/sys/class/tty",
                                         const std::string& devDir = "/dev");
// Whether the sysfs entry name is a usable serial port: it has a driver, its "device" is a
// symbolic link, and a "serial8250" entry must also report a UART through TIOCGSERIAL.
bool IsSerialPort(const std::string& name, const std::string& sysRoot = "/sys/class/tty",
                  const std::string& devDir = "/dev");

// The sort rule: ttyS ports after the others; otherwise byte order after zero-filling the
// trailing digits of the shorter name (ttyUSB2 before ttyUSB10).
bool PortsOutOfOrder(const std::string& a, const std::string& b);
// Neighbour exchanges until a pass makes none.
void SortPorts(std::vector<std::string>& ports);

}  // namespace quillet
