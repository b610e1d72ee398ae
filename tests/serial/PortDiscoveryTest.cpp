// Port discovery over a fake sysfs tree and /dev directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PortDiscovery.h"

using namespace quillet;
namespace fs = std::filesystem;

namespace {

// Builds a throw-away copy of the sysfs tty layout so that port discovery can be tested on any
// machine. Each test fills the tree with entries and passes Sys() and Dev() to ListSerialPorts or
// IsSerialPort, which then look there instead of in the real directories. AddPort makes an entry
// with a driver, AddBare one without, and AddNode puts a file in the fake /dev. The tree lives as
// long as the object and is removed by the destructor.
class FakeTree {
 public:
  FakeTree() {
    char tmpl[] = "/tmp/quillet-sysfs-XXXXXX";
    root_ = mkdtemp(tmpl);
    fs::create_directories(Sys());
    fs::create_directories(Dev());
  }
  ~FakeTree() { fs::remove_all(root_); }
  std::string Sys() const { return root_ + "/class/tty"; }
  std::string Dev() const { return root_ + "/dev"; }

  // name/device -> devices/<name> (a symbolic link), devices/<name>/driver -> drivers/<driver>.
  void AddPort(const std::string& name, const std::string& driver, bool deviceIsLink = true) {
    const std::string tty = Sys() + "/" + name;
    fs::create_directories(tty);
    const std::string dev = root_ + "/devices/" + name;
    fs::create_directories(dev);
    fs::create_directories(root_ + "/drivers/" + driver);
    fs::create_directory_symlink(root_ + "/drivers/" + driver, dev + "/driver");
    // Both branches make a driver reachable under "device". They differ just in whether "device"
    // is a link, so a rejection of the second form can come from nothing else.
    if (deviceIsLink) {
      fs::create_directory_symlink(dev, tty + "/device");
    } else {
      fs::create_directories(tty + "/device");
      fs::create_directory_symlink(root_ + "/drivers/" + driver, tty + "/device/driver");
    }
  }
  // Creates an ordinary empty file, so a check that opens the node as a serial line finds no UART
  // behind it.
  void AddNode(const std::string& name) { std::ofstream(Dev() + "/" + name) << ""; }
  void AddBare(const std::string& name) { fs::create_directories(Sys() + "/" + name); }

 private:
  std::string root_;
};

TEST(PortDiscoveryTest, ListsAndSortsRealPortsOnly) {
  FakeTree t;
  t.AddPort("ttyUSB0", "ftdi_sio");
  t.AddPort("ttyACM0", "cdc_acm");
  t.AddPort("ttyUSB10", "cp210x");
  t.AddPort("ttyUSB2", "ftdi_sio");
  t.AddPort("ttyS1", "dw-apb-uart");
  t.AddPort("ttyS0", "dw-apb-uart");
  t.AddBare("tty0");                          // virtual console: no driver
  t.AddBare("ptmx");
  t.AddPort("ttyX9", "weird", false);        // "device" is not a symbolic link
  t.AddPort("ttyS2", "serial8250");           // legacy driver, node present but no UART
  t.AddNode("ttyS2");
  t.AddPort("ttyS3", "serial8250");           // legacy driver, no node at all
  const std::string d = t.Dev();
  // USB2 comes before USB10 by number, and the ttyS ports follow the others. None of these six has
  // a node in the fake /dev, so a port with a driver other than serial8250 is listed on its sysfs
  // entry alone.
  const std::vector<std::string> expected = {d + "/ttyACM0", d + "/ttyUSB0", d + "/ttyUSB2",
                                             d + "/ttyUSB10", d + "/ttyS0", d + "/ttyS1"};
  EXPECT_EQ(ListSerialPorts(t.Sys(), t.Dev()), expected);

  EXPECT_TRUE(IsSerialPort("ttyUSB0", t.Sys(), t.Dev()));
  EXPECT_FALSE(IsSerialPort("tty0", t.Sys(), t.Dev()));
  EXPECT_FALSE(IsSerialPort("ttyX9", t.Sys(), t.Dev()));
  EXPECT_FALSE(IsSerialPort("ttyS2", t.Sys(), t.Dev()));
  EXPECT_FALSE(IsSerialPort("ttyS3", t.Sys(), t.Dev()));
  // These two names turn up when a directory is read raw and must not pass as ports.
  EXPECT_FALSE(IsSerialPort(".", t.Sys(), t.Dev()));
  EXPECT_FALSE(IsSerialPort("..", t.Sys(), t.Dev()));
  EXPECT_FALSE(IsSerialPort("missing", t.Sys(), t.Dev()));
}

TEST(PortDiscoveryTest, NoPortsGivesTheSingleEntry) {
  FakeTree t;
  t.AddBare("tty1");
  // The literal text pins what the user sees. A sysfs directory that does not exist gives the same
  // single entry as one without ports, not an error or an empty list.
  EXPECT_EQ(ListSerialPorts(t.Sys(), t.Dev()), std::vector<std::string>{"  - no ports found -  "});
  EXPECT_EQ(ListSerialPorts(t.Sys() + "/nowhere", t.Dev()), std::vector<std::string>{NoPortsFound});
}

TEST(PortDiscoveryTest, SortRule) {
  std::vector<std::string> v = {"/dev/ttyS1", "/dev/ttyUSB10", "/dev/ttyS0", "/dev/ttyUSB2",
                                "/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyS12", "/dev/ttyS3"};
  // Plain character order would put ttyUSB10 before ttyUSB2 and ttyS before ttyUSB; the rule has
  // to reverse both.
  SortPorts(v);
  EXPECT_EQ(v, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB2", "/dev/ttyUSB10",
                                         "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS3", "/dev/ttyS12"}));
  struct Case { const char* a; const char* b; bool out; };
  // True means that the first name belongs after the second. Equal names give false, so a sort
  // that swaps on true leaves them alone.
  const Case cases[] = {
      {"/dev/ttyUSB10", "/dev/ttyUSB2", true}, {"/dev/ttyUSB2", "/dev/ttyUSB10", false},
      {"/dev/ttyS0", "/dev/ttyUSB0", true},    {"/dev/ttyUSB0", "/dev/ttyS0", false},
      {"/dev/ttyS12", "/dev/ttyS3", true},     {"/dev/ttyAMA", "/dev/ttyAB", true},
      {"/dev/ttyA", "/dev/ttyA", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PortsOutOfOrder(c.a, c.b), c.out) << c.a << " " << c.b;
}

TEST(PortDiscoveryTest, RealSystemListIsWellFormed) {
  // The ports differ from machine to machine, so just the form is checked: the placeholder, or a
  // path for which rfind at position 0 finds the prefix "/dev/".
  for (const std::string& p : ListSerialPorts()) EXPECT_TRUE(p == NoPortsFound || p.rfind("/dev/", 0) == 0) << p;
}

}  // namespace
