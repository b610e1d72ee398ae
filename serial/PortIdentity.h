// What a serial port is: the USB device behind a tty (vendor, product, serial number,
// the USB port it sits in) as sysfs tells it, and its /dev/serial/by-id names.
// The roots are parameters so that tests can build a fake tree.
#pragma once
#include <string>
#include <vector>

namespace quillet {

struct PortDirs {
  std::string SysRoot = "/sys/class/tty";
  std::string DevDir = "/dev";
  std::string ByIdDir = "/dev/serial/by-id";
};

struct UsbIdentity {
  std::string Vendor, Product;  // "2e8a", "000a"; empty when the port is not on USB
  std::string ProductName;      // "Pico"
  std::string Serial;           // "E6614C311B"; many CH340 adapters have none
  std::string UsbPort;          // the USB port path in sysfs, e.g. "1-2.3"
  std::string Interface;        // the interface on that device, e.g. "1.0"

  bool OnUsb() const { return !Vendor.empty(); }
  // The same adapter: vendor:product:serial when there is a serial number, otherwise
  // the same USB port (a board without one is only known by where it is plugged in);
  // and the same interface of a multi-port adapter.
  bool SameDevice(const UsbIdentity& other) const;
};

// The sysfs name of a device path: its name when it lies in dirs.DevDir, else the last
// component of its canonical path when that does ("/dev/serial/by-id/usb-..." ->
// "ttyACM0"); empty otherwise.
std::string TtyNameOf(const std::string& path, const PortDirs& dirs = {});
// The identity of the tty behind path (empty fields when it is not a USB port).
UsbIdentity IdentityOf(const std::string& path, const PortDirs& dirs = {});
// The /dev/serial/by-id links (full paths) that point at the same node as path.
std::vector<std::string> ByIdNamesOf(const std::string& path, const PortDirs& dirs = {});
// All /dev/serial/by-id links, sorted.
std::vector<std::string> ByIdNames(const PortDirs& dirs = {});
// The device path of a present port with the same identity; empty when none is.
std::string FindSameDevice(const UsbIdentity& identity, const PortDirs& dirs = {});

// What the connect dialog shows after a path: "  Pico  E6614C311B" (empty off USB).
std::string PortDescription(const std::string& path, const PortDirs& dirs = {});
// One line of `quillet --list`: path, vendor:product, product name, serial number and
// by-id name, tab-separated (empty fields allowed).
std::string PortListLine(const std::string& path, const PortDirs& dirs = {});

}  // namespace quillet
