// The raw send over a pty: every byte as it is, and an end when the port goes.
#include <gtest/gtest.h>

#include <random>

#include "RawSend.h"
#include "XModemTestSupport.h"

namespace quillet {
namespace {

using testing::ScriptedDevice;
using testing::TerminalWire;

TEST(RawSend, EveryByteGoesOutUnchanged) {
  TerminalWire wire;
  std::mt19937 random(1);
  std::string bytes(20000, '\0');
  for (char& c : bytes) c = static_cast<char>(random() % 256);
  RawSend send;
  ASSERT_TRUE(send.Start(bytes));
  EXPECT_FALSE(send.Start("second"));  // one at a time
  std::string got;
  std::thread device([&] { got = ScriptedDevice(wire.pty.master).ReadUntilQuiet(500); });
  while (send.Running()) {
    send.Step(true, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  device.join();
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(send.Left(), 0u);
}

TEST(RawSend, ClosedPortOrStopDropsTheRest) {
  for (const bool online : {false, true}) {
    RawSend send;
    ASSERT_TRUE(send.Start(std::string(5000, 'x')));
    send.Step(online, /*stop=*/online);
    EXPECT_FALSE(send.Running());
  }
  RawSend empty;
  EXPECT_FALSE(empty.Start(""));
}

}  // namespace
}  // namespace quillet
