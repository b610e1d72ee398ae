// Notice slot, message texts and the device watch of the notice timer.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Notices.h"
#include "SerialReset.h"

using namespace quillet;

namespace {

// Checks how notices are worded, how they wait in their slot and how the timer step delivers them
// together with the device watch. RaiseNotice fills a slot that holds one notice, and TakeNotice
// or NoticeTimerStep empties it; NoticeMessage turns code, text and arguments into the framed text
// shown. The watch tests set Connected and the port path by hand instead of opening a port. Since
// all this state is global, the fixture resets it before and after each test.
class NoticesTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetSerialLink(); }
  void TearDown() override {
    // Some tests store 2 here with no port open, so the state goes back to offline before the link
    // is reset.
    Connected.store(0);
    SetPortPath({});
    test::ResetSerialLink();
  }
};

// The text starts with one CR; each line then adds six spaces, itself, six spaces and a CR, while
// an empty line adds just a CR. Two empty lines therefore give three CRs, and no lines give one.
TEST_F(NoticesTest, FrameMessageLayout) {
  EXPECT_EQ(FrameMessage({"Communications Error", "", "Failed to open serial port:", "/dev/ttyUSB0"}),
            "\r      Communications Error      \r\r      Failed to open serial port:      \r"
            "      /dev/ttyUSB0      \r");
  EXPECT_EQ(FrameMessage({}), "\r");
  EXPECT_EQ(FrameMessage({"", ""}), "\r\r\r");
}

TEST_F(NoticesTest, MessageTexts) {
  struct Case {
    int code;
    std::string text;
    // The meaning depends on the code. Notice 11 takes the step, the read flag and the write flag;
    // 15 takes needed width and height, then those available; 17 takes an errno value; 21 takes an
    // errno value and the node's group id.
    std::array<int, 4> args;
    // Some rows spell out the raw text and others build it with FrameMessage, whose own layout is
    // pinned by the test above.
    std::string expected;
  };
  const std::string p = "/dev/ttyUSB0";
  // For notice 11 a direction is named only when exactly one flag is set: {6, 1, 0, 0} says Serial
  // Receive, while both flags or none leave it out. For 21, EACCES and EBUSY add advice, but
  // ENOENT or no errno value gives the bare message. Codes without a text, negative ones included,
  // fall back to the unknown-error message with all four arguments.
  const std::vector<Case> cases = {
      {11, "", {6, 1, 0, 0},
       "\r      Communications System (Serial Receive) is Busy      \r\r"
       "      Waiting on function:  Read Data      \r      Please wait 30 seconds, then try again      \r"},
      {11, "", {7, 0, 1, 0},
       FrameMessage({"Communications System (Serial Transmit) is Busy", "", "Waiting on function:  Write Data",
                     "Please wait 30 seconds, then try again"})},
      {11, "", {0, 0, 0, 0},
       "\r      Communications System is Busy      \r\r"
       "      Waiting on function:  other      \r      Please wait 30 seconds, then try again      \r"},
      {11, "", {2, 1, 1, 0},
       FrameMessage({"Communications System is Busy", "", "Waiting on function:  Open Device",
                     "Please wait 30 seconds, then try again"})},
      {12, "log.txt", {}, FrameMessage({"Failed to Append to existing Log File:", "log.txt"})},
      {13, "new.log", {}, FrameMessage({"Could not create new Log File:", "new.log"})},
      {14, "", {}, "\r      Selected font size is too small      \r"},
      {17, "/home/u/session.log", {28, 0, 0, 0},
       FrameMessage({"Error writing to Log File:", "/home/u/session.log", "No space left on device", "",
                     "Logging has been stopped"})},
      {15, "", {1440, 768, 1366, 720},
       FrameMessage({"Selected font size is too large", "", "need: 1440 x 768 pixels", "have: 1366 x 720 pixels"})},
      {16, "", {},
       FrameMessage({"Missing Decimal Digit(s) following  \"/\"  Character", "",
                     "Enter  //  if a single  /  character is required,", "otherwise there must be at least ONE decimal",
                     "digit after each  /  character.  Any digits beyond", "the 3rd are treated as plain text."})},
      {21, p, {},
       "\r      Communications Error      \r\r      Failed to open serial port:      \r      /dev/ttyUSB0      \r"},
      // Refusals the user can mend say how: the node's group (gid 0 is root; unknown: dialout).
      {21, p, {EACCES, 0, 0, 0},
       FrameMessage({"Communications Error", "", "Failed to open serial port:", p, "",
                     "Permission denied: the port belongs to the group root.", "Join it (sudo adduser $USER root),",
                     "then log out and in again for it to take effect."})},
      {21, p, {EACCES, -1, 0, 0},
       FrameMessage({"Communications Error", "", "Failed to open serial port:", p, "",
                     "Permission denied: the port belongs to the group dialout.",
                     "Join it (sudo adduser $USER dialout),", "then log out and in again for it to take effect."})},
      {21, p, {EBUSY, 0, 0, 0},
       FrameMessage({"Communications Error", "", "Failed to open serial port:", p, "",
                     "The port is in use by another program."})},
      {21, p, {ENOENT, 0, 0, 0}, FrameMessage({"Communications Error", "", "Failed to open serial port:", p})},
      {22, p, {}, FrameMessage({"Communications Error", "", "Failed to flush serial port:", p})},
      {23, p, {}, FrameMessage({"Communications Error", "", "Failed to configure serial port:", p})},
      {24, p, {},
       "\r      Communications Error      \r\r      Error reading data from serial port:      \r"
       "      /dev/ttyUSB0      \r\r      Connection has been Closed      \r"},
      {25, p, {},
       FrameMessage({"Communications Error", "", "Error writing data to serial port:", p, "",
                     "Connection has been Closed"})},
      {99, "", {}, "\r      An unknown error (99) has occured      \r      data : 0, 0, 0, 0      \r"},
      {-3, "", {1, -2, 3, 4}, FrameMessage({"An unknown error (-3) has occured", "data : 1, -2, 3, 4"})},
  };
  // EXPECT lets the remaining rows run after a mismatch. Several rows share code 11 or 21, so the
  // printed code alone does not identify the row.
  for (const Case& c : cases) EXPECT_EQ(NoticeMessage(c.code, c.text, c.args), c.expected) << c.code;
}

TEST_F(NoticesTest, BusyStepNames) {
  // The index is the step number. The last entry, 8, lies just past the known steps and must give
  // the same fallback as 0 and -1.
  const char* names[] = {"other", "Close Device", "Open Device", "IO Control", "Flush Tx Data",
                         "Set Attributes", "Read Data", "Write Data", "other"};
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(BusyStepName(i), names[i]);
  EXPECT_EQ(BusyStepName(-1), "other");
}

TEST_F(NoticesTest, NewerNoticeReplacesPendingAndTakingEmptiesTheSlot) {
  // Nonzero arguments here would show up below if the second notice replaced only the code and
  // text.
  RaiseNotice(15, {}, {1, 2, 3, 4});
  RaiseNotice(21, "/dev/x");
  int code = 0;
  std::string text;
  // Filled with 9s so that the zeros expected below must have been written by TakeNotice.
  std::array<int, 4> args{9, 9, 9, 9};
  ASSERT_TRUE(TakeNotice(code, text, args));
  EXPECT_EQ(code, 21);
  EXPECT_EQ(text, "/dev/x");
  EXPECT_EQ(args, (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(PendingNoticeCode(), 0);
  // Taking is destructive: a second take reports false, and so does the variant that returns
  // finished text.
  EXPECT_FALSE(TakeNotice(code, text, args));
  std::string m;
  EXPECT_FALSE(TakeNoticeMessage(m));
}

// Owns a uniquely named directory for one test and deletes it with its contents at the end of the
// scope.
class TempDir {
 public:
  TempDir() {
    // A writable array, not a pointer to a literal, because mkdtemp replaces the X characters in
    // place.
    char tmpl[] = "/tmp/quillet-notice-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  // remove_all deletes symbolic links themselves without following them, so a dangling link is no
  // obstacle.
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST_F(NoticesTest, DeviceWatchClosesWhenTheNodeVanishes) {
  TempDir dir;
  const std::string node = dir.Path() + "/ttyUSB0";
  const std::string link = dir.Path() + "/by-id";
  std::ofstream(node) << "x";
  std::filesystem::create_symlink(node, link);
  Connected.store(2);
  // The port is known by its link, while the node behind it is what disappears; the watch has to
  // follow the link to notice.
  SetPortPath(link);
  std::string m;
  EXPECT_FALSE(DeviceWatchStep(m)) << "device still there";
  EXPECT_EQ(Connected.load(), 2);

  std::filesystem::remove(node);  // the link now dangles
  // Leaves a read error pending as well, so that one timer step has two things to show.
  RaiseNotice(24, link);
  std::vector<std::string> shown;
  NoticeTimerStep([&](const std::string& s) { shown.push_back(s); });
  // Fatal, because the lines below index both entries. The order matters too: the watch's message
  // comes first, then the pending notice.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "\r      Serial device symlink missing:      \r      " + link +
                          "      \r\r      If you are using a USB to serial bridge,      \r"
                          "      please check that the USB cable has not      \r      been unplugged.      \r");
  EXPECT_EQ(shown[1], NoticeMessage(24, link, {}));
  // The watch also closes the connection and clears the path, which keeps the next timer step from
  // reporting the same loss again.
  EXPECT_EQ(Connected.load(), 0);
  EXPECT_EQ(GetPortPath(), "");
  shown.clear();
  // A second step shows nothing: the slot is empty and the watch is idle while offline.
  NoticeTimerStep([&](const std::string& s) { shown.push_back(s); });
  EXPECT_TRUE(shown.empty());
}

TEST_F(NoticesTest, DeviceWatchTakesADirectoryAsMissingAndIgnoresOffline) {
  TempDir dir;
  std::string m;
  // This path exists throughout, so the result can change only through Connected.
  SetPortPath(dir.Path());
  EXPECT_FALSE(DeviceWatchStep(m)) << "offline: no watch";
  Connected.store(2);
  // Existing is not enough: once connected, a directory at the port's path counts as a lost device
  // and the connection is closed.
  EXPECT_TRUE(DeviceWatchStep(m));
  EXPECT_EQ(Connected.load(), 0);
}

}  // namespace
