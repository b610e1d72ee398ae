/*
 * Traces a device path to its sysfs tty name and climbs from there to the USB device that holds
 * the vendor, product and serial attributes. The same lookup runs over the entries under SysRoot
 * to find an adapter again after it has come back under another name. Nothing is cached: a call
 * reads the file system afresh, so an identity must be taken while the device is still present.
 * File-system errors turn into empty strings or lists.
 */
#include "PortIdentity.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace quillet {

namespace fs = std::filesystem;

namespace {

// A sysfs attribute's first line; empty when it is missing.
std::string Attribute(const fs::path& dir, const char* name) {
  std::ifstream in(dir / name);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

fs::path Canonical(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  return ec ? fs::path() : c;
}

UsbIdentity IdentityOfTty(const std::string& name, const PortDirs& dirs) {
  UsbIdentity id;
  if (name.empty()) return id;
  fs::path dir = Canonical(fs::path(dirs.SysRoot) / name / "device");
  fs::path below;  // the directory just under the USB device: its interface
  // A ttyACM's device is the USB interface; a ttyUSB's sits one level below it.
  for (int level = 0; level < 6 && !dir.empty() && dir != dir.root_path(); ++level) {
    std::error_code ec;
    if (fs::exists(dir / "idVendor", ec)) {
      id.Vendor = Attribute(dir, "idVendor");
      id.Product = Attribute(dir, "idProduct");
      id.ProductName = Attribute(dir, "product");
      id.Serial = Attribute(dir, "serial");
      id.UsbPort = dir.filename().string();
      const std::string iface = below.filename().string();
      const std::size_t colon = iface.find(':');
      if (colon != std::string::npos) id.Interface = iface.substr(colon + 1);
      return id;
    }
    // Kept one step behind dir: for .../1-2/1-2:1.0/ttyUSB0 the climb stops at 1-2 with below at
    // 1-2:1.0, which gives UsbPort "1-2" and Interface "1.0".
    below = dir;
    dir = dir.parent_path();
  }
  return id;
}

}  // namespace

bool UsbIdentity::SameDevice(const UsbIdentity& other) const {
  if (!OnUsb() || Vendor != other.Vendor || Product != other.Product) return false;
  if (Interface != other.Interface) return false;
  // With a serial number the USB port is not compared, so an adapter moved to another socket still
  // matches.
  if (!Serial.empty()) return Serial == other.Serial;
  // Both sides must lack a serial number here, otherwise a numbered adapter plugged into the same
  // socket would pass for this one.
  return !UsbPort.empty() && UsbPort == other.UsbPort && other.Serial.empty();
}

std::string TtyNameOf(const std::string& path, const PortDirs& dirs) {
  // A node named in the device directory itself is taken by its name.
  const fs::path p(path);
  // This compares text only, so a name directly in DevDir still resolves after its node has
  // vanished.
  if (p.parent_path() == fs::path(dirs.DevDir)) return p.filename().string();
  const fs::path c = Canonical(path);
  if (c.empty() || c.parent_path() != Canonical(dirs.DevDir)) return {};
  return c.filename().string();
}

UsbIdentity IdentityOf(const std::string& path, const PortDirs& dirs) {
  return IdentityOfTty(TtyNameOf(path, dirs), dirs);
}

std::vector<std::string> ByIdNames(const PortDirs& dirs) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dirs.ByIdDir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ByIdNamesOf(const std::string& path, const PortDirs& dirs) {
  std::vector<std::string> names;
  const fs::path target = Canonical(path);
  if (target.empty()) return names;
  // A dangling link gives an empty canonical path, which cannot equal the non-empty target.
  for (const std::string& link : ByIdNames(dirs))
    if (Canonical(link) == target) names.push_back(link);
  return names;
}

std::string FindSameDevice(const UsbIdentity& identity, const PortDirs& dirs) {
  if (!identity.OnUsb()) return {};
  std::error_code ec;
  // Directory order is unspecified, so with several matches whichever comes first is returned.
  for (fs::directory_iterator it(dirs.SysRoot, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (identity.SameDevice(IdentityOfTty(name, dirs))) return dirs.DevDir + "/" + name;
  }
  return {};
}

std::string PortDescription(const std::string& path, const PortDirs& dirs) {
  const UsbIdentity id = IdentityOf(path, dirs);
  std::string s;
  if (!id.ProductName.empty()) s += "  " + id.ProductName;
  else if (id.OnUsb()) s += "  " + id.Vendor + ":" + id.Product;
  if (!id.Serial.empty()) s += "  " + id.Serial;
  return s;
}

std::string PortListLine(const std::string& path, const PortDirs& dirs) {
  const UsbIdentity id = IdentityOf(path, dirs);
  const std::vector<std::string> byId = ByIdNamesOf(path, dirs);
  std::string line = path + "\t";
  if (id.OnUsb()) line += id.Vendor + ":" + id.Product;
  line += "\t" + id.ProductName + "\t" + id.Serial + "\t";
  // byId is sorted, so the front entry is a stable choice when several links lead to the node.
  if (!byId.empty()) line += fs::path(byId.front()).filename().string();
  return line;
}

}  // namespace quillet
