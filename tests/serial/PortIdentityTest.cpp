// What a port is, from a fake sysfs tree: USB identity, by-id names, the dialog's
// description and the --list line.
#include <gtest/gtest.h>

#include "FakeUsbTree.h"
#include "PortIdentity.h"

using namespace quillet;
using quillet::test::FakeUsbTree;

namespace {

// Both entries go through the same IdentityOf call, one with a serial number and one without, so a
// missing attribute has to come back as an empty string and not spoil the other fields.
TEST(PortIdentityTest, ReadsTheUsbDeviceAboveAcmAndUsbSerialPorts) {
  FakeUsbTree t;
  t.AddUsbPort("ttyACM0", {"2e8a", "000a", "Pico", "E6614C311B", "1-2.3"});
  t.AddUsbPort("ttyUSB0", {"1a86", "7523", "USB Serial", "", "1-4", "1.0"});
  t.AddById("usb-Raspberry_Pi_Pico_E6614C311B-if00", "ttyACM0");

  const UsbIdentity acm = IdentityOf(t.Dev("ttyACM0"), t.Dirs());
  EXPECT_EQ(acm.Vendor, "2e8a");
  EXPECT_EQ(acm.Product, "000a");
  EXPECT_EQ(acm.ProductName, "Pico");
  EXPECT_EQ(acm.Serial, "E6614C311B");
  EXPECT_EQ(acm.UsbPort, "1-2.3");
  // The ttyACM0 entry above leaves the interface out, and 1.0 is what is expected then.
  EXPECT_EQ(acm.Interface, "1.0");
  const UsbIdentity ch340 = IdentityOf(t.Dev("ttyUSB0"), t.Dirs());
  EXPECT_EQ(ch340.Vendor, "1a86");
  EXPECT_EQ(ch340.Serial, "");
  EXPECT_EQ(ch340.UsbPort, "1-4");

  // Through the by-id link the same device.
  const std::string link = t.Dirs().ByIdDir + "/usb-Raspberry_Pi_Pico_E6614C311B-if00";
  EXPECT_EQ(TtyNameOf(link, t.Dirs()), "ttyACM0");
  EXPECT_EQ(IdentityOf(link, t.Dirs()).Serial, "E6614C311B");
  // The names come back as full paths here, while PortListLine below prints only the last path
  // component.
  EXPECT_EQ(ByIdNamesOf(t.Dev("ttyACM0"), t.Dirs()), std::vector<std::string>{link});
  EXPECT_TRUE(ByIdNamesOf(t.Dev("ttyUSB0"), t.Dirs()).empty());

  // Each field brings its own two leading spaces, and an empty one drops out together with them,
  // so ttyUSB0 gives no trailing blanks.
  EXPECT_EQ(PortDescription(t.Dev("ttyACM0"), t.Dirs()), "  Pico  E6614C311B");
  EXPECT_EQ(PortDescription(t.Dev("ttyUSB0"), t.Dirs()), "  USB Serial");
  EXPECT_EQ(PortListLine(t.Dev("ttyACM0"), t.Dirs()),
            t.Dev("ttyACM0") + "\t2e8a:000a\tPico\tE6614C311B\tusb-Raspberry_Pi_Pico_E6614C311B-if00");
  // Unlike the description, the list line keeps the tab of an empty field: no serial and no by-id
  // name leave two tabs at the end, so the columns stay in place.
  EXPECT_EQ(PortListLine(t.Dev("ttyUSB0"), t.Dirs()), t.Dev("ttyUSB0") + "\t1a86:7523\tUSB Serial\t\t");
  // Not on USB (a pty, a missing node): every field but the path is empty.
  EXPECT_FALSE(IdentityOf("/dev/null", t.Dirs()).OnUsb());
  // Without a vendor and product the colon goes too, leaving four bare tabs.
  EXPECT_EQ(PortListLine(t.Dev("ttyS9"), t.Dirs()), t.Dev("ttyS9") + "\t\t\t\t");
  EXPECT_EQ(PortDescription(t.Dev("ttyS9"), t.Dirs()), "");
}

TEST(PortIdentityTest, SameDeviceByVendorProductSerialElseBySameUsbPort) {
  const UsbIdentity pico{"2e8a", "000a", "Pico", "E66", "1-2.3", "1.0"};
  const UsbIdentity ch340{"1a86", "7523", "", "", "1-4", "1.0"};
  struct Case {
    const char* what;
    UsbIdentity a, b;
    bool same;
  };
  // With a serial number the USB port is ignored, but the interface still counts, since one
  // adapter can offer several ports. Two empty identities are equal in every field and must still
  // not match, or any two ports off USB would pass for one device.
  const Case cases[] = {
      {"same serial, other USB port", pico, {"2e8a", "000a", "Pico", "E66", "1-1", "1.0"}, true},
      {"other serial", pico, {"2e8a", "000a", "Pico", "F77", "1-2.3", "1.0"}, false},
      {"other product", pico, {"2e8a", "0005", "Pico", "E66", "1-2.3", "1.0"}, false},
      {"other interface of one adapter", pico, {"2e8a", "000a", "Pico", "E66", "1-2.3", "1.2"}, false},
      {"no serial, same USB port", ch340, {"1a86", "7523", "", "", "1-4", "1.0"}, true},
      {"no serial, other USB port", ch340, {"1a86", "7523", "", "", "1-5", "1.0"}, false},
      {"not on USB", UsbIdentity{}, UsbIdentity{}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a.SameDevice(c.b), c.same) << c.what;
}

TEST(PortIdentityTest, FindsTheSameAdapterUnderAnotherName) {
  FakeUsbTree t;
  t.AddUsbPort("ttyACM0", {"2e8a", "000a", "Pico", "E66", "1-2.3"});
  t.AddUsbPort("ttyUSB0", {"1a86", "7523", "", "", "1-4"});
  // The identities have to be read while the nodes exist; after RemovePort these copies are all
  // the search has to go on.
  const UsbIdentity pico = IdentityOf(t.Dev("ttyACM0"), t.Dirs());
  const UsbIdentity ch340 = IdentityOf(t.Dev("ttyUSB0"), t.Dirs());
  t.RemovePort("ttyACM0");
  t.RemovePort("ttyUSB0");
  EXPECT_EQ(FindSameDevice(pico, t.Dirs()), "");
  t.AddUsbPort("ttyACM1", {"2e8a", "000a", "Pico", "E66", "1-1"});  // another socket
  t.AddUsbPort("ttyUSB1", {"1a86", "7523", "", "", "1-5"});         // another socket, no serial
  EXPECT_EQ(FindSameDevice(pico, t.Dirs()), t.Dev("ttyACM1"));
  EXPECT_EQ(FindSameDevice(ch340, t.Dirs()), "");
  t.AddUsbPort("ttyUSB2", {"1a86", "7523", "", "", "1-4"});         // back in its own socket
  // ttyUSB1 is still present with the same vendor and product, so the search must pass over it
  // (1-5) and go on to the adapter at 1-4.
  EXPECT_EQ(FindSameDevice(ch340, t.Dirs()), t.Dev("ttyUSB2"));
}

}  // namespace
