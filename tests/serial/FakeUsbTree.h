// A fake sysfs tree with USB serial adapters, a /dev directory and a by-id directory,
// laid out as the kernel does: class/tty/NAME/device links to the USB interface (ttyACM)
// or to a port below it (ttyUSB); the USB device above holds idVendor, idProduct,
// product and serial.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PortIdentity.h"

namespace quillet::test {

class FakeUsbTree {
 public:
  FakeUsbTree() {
    char tmpl[] = "/tmp/quillet-usb-XXXXXX";
    root_ = mkdtemp(tmpl);
    for (const char* d : {"/class/tty", "/dev", "/by-id", "/drivers/cdc_acm", "/drivers/ftdi_sio"})
      std::filesystem::create_directories(root_ + d);
  }
  ~FakeUsbTree() { std::filesystem::remove_all(root_); }
  FakeUsbTree(const FakeUsbTree&) = delete;
  FakeUsbTree& operator=(const FakeUsbTree&) = delete;

  PortDirs Dirs() const { return {root_ + "/class/tty", root_ + "/dev", root_ + "/by-id"}; }
  std::string Dev(const std::string& name) const { return root_ + "/dev/" + name; }

  struct Usb {
    std::string vendor, product, productName, serial, usbPort, iface = "1.0";
  };

  // A USB port "name" (ttyACM... or ttyUSB...); node: what /dev/name is, a symbolic link
  // to it when given (a pty standing in for the device), else an empty file.
  void AddUsbPort(const std::string& name, const Usb& u, const std::string& node = {}) {
    namespace fs = std::filesystem;
    const std::string usbDev = root_ + "/devices/usb1/" + u.usbPort;
    fs::create_directories(usbDev);
    Write(usbDev + "/idVendor", u.vendor);
    Write(usbDev + "/idProduct", u.product);
    if (!u.productName.empty()) Write(usbDev + "/product", u.productName);
    if (!u.serial.empty()) Write(usbDev + "/serial", u.serial);
    std::string device = usbDev + "/" + u.usbPort + ":" + u.iface;
    const bool acm = name.rfind("ttyACM", 0) == 0;
    if (!acm) device += "/" + name;
    fs::create_directories(device);
    fs::create_directory_symlink(root_ + (acm ? "/drivers/cdc_acm" : "/drivers/ftdi_sio"), device + "/driver");
    fs::create_directories(root_ + "/class/tty/" + name);
    fs::create_directory_symlink(device, root_ + "/class/tty/" + name + "/device");
    if (node.empty()) Write(Dev(name), "");
    else fs::create_symlink(node, Dev(name));
  }
  // Unplugging: the tty entry and the node go; the USB device directory goes too.
  void RemovePort(const std::string& name) {
    namespace fs = std::filesystem;
    fs::remove_all(root_ + "/class/tty/" + name);
    fs::remove(Dev(name));
  }
  void AddById(const std::string& link, const std::string& name) {
    std::filesystem::create_symlink("../dev/" + name, root_ + "/by-id/" + link);
  }

 private:
  static void Write(const std::string& path, const std::string& value) { std::ofstream(path) << value << "\n"; }
  std::string root_;
};

}  // namespace quillet::test
