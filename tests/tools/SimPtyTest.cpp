// quillet-sim end to end: the device node, closing and reopening it, stopping, and
// XModem against lrzsz as an independent peer.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "SimProcess.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using test::Port;
using test::SimProcess;

struct TempDir {
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "quillet-sim-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string withCrLf(const std::string& lfText) {
  std::string out;
  for (char c : lfText) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

TEST(SimPty, SurvivesCloseAndReopenReleasesExclusiveUseAndStopsCleanly) {
  TempDir dir;
  const fs::path link = dir.path / "board";
  SimProcess sim({"--link", link.string()});
  ASSERT_EQ(fs::read_symlink(link), sim.device());
  {
    Port port(link.string());
    const std::string banner = port.readUntil("> ");
    EXPECT_NE(banner.find("\x1b[1;32m"), std::string::npos) << banner;
    port.write("10 PRINT \"KEPT\"\r");
    EXPECT_NE(port.readUntil("\r\n> ").find("\r\n> "), std::string::npos);
    ASSERT_EQ(::ioctl(port.fd(), TIOCEXCL), 0);  // as the terminal takes the port
  }
  // The terminal's exclusive claim must not outlive its close, or its next open fails.
  // (Root may open anyway, so look at the flag itself.)
  int exclusive = 1;
  for (int i = 0; i < 500 && exclusive; ++i) {
    Port probe(sim.device());
    ASSERT_EQ(::ioctl(probe.fd(), TIOCGEXCL, &exclusive), 0);
    if (exclusive) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(exclusive, 0);
  {
    Port port(sim.device());
    port.write("LIST\r");
    const std::string list = port.readUntil("KEPT\"\r\n> ");
    EXPECT_NE(list.find("LIST\r\n10 PRINT \"KEPT\"\r\n> "), std::string::npos) << list;
  }
  const int status = sim.stop();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST(SimPty, XModemReceiveFromSxAndSendToRx) {
  if (!test::haveProgram("sx") || !test::haveProgram("rx")) GTEST_SKIP() << "lrzsz not installed";
  TempDir dir;
  std::string program = "10 REM loaded by xmodem\n20 print \"lower case kept\"\n";
  program += "30 REM " + std::string(150, 'x') + "\n";  // more than one block in all
  program += "40 PRINT \"SPACES  INSIDE\"\n65535 END\n";
  std::ofstream(dir.path / "in.bas", std::ios::binary) << program;

  SimProcess sim({"--quiet"});
  Port port(sim.device());
  port.readUntil("> ");
  port.write("NEW\r10 REM replaced by the load\rXMODEM RECEIVE\r");
  port.readUntil("XMODEM RECEIVE\r\nXMODEM RECEIVE\r\n");
  // The board's checksum-mode NAK starts sx (128-byte blocks unless told otherwise).
  ASSERT_EQ(test::runOnDevice({"sx", "-X", "in.bas"}, sim.device(), dir.path.string()), 0)
      << readFile(dir.path / "peer.log");
  port.write("LIST\r");
  const std::string listed = port.readUntil(withCrLf(program) + "> ");
  EXPECT_NE(listed.find("LIST\r\n" + withCrLf(program) + "> "), std::string::npos) << listed;

  port.write("XMODEM SEND\r");
  port.readUntil("XMODEM SEND\r\nXMODEM SEND\r\n");
  ASSERT_EQ(test::runOnDevice({"rx", "-X", "out.bas"}, sim.device(), dir.path.string()), 0)
      << readFile(dir.path / "peer.log");
  std::string saved = readFile(dir.path / "out.bas");
  EXPECT_EQ(saved.size() % 128, 0u);
  while (!saved.empty() && saved.back() == '\0') saved.pop_back();
  EXPECT_EQ(saved, withCrLf(program));
  port.write("LIST\r");
  EXPECT_NE(port.readUntil(withCrLf(program) + "> ").find(withCrLf(program)), std::string::npos)
      << "the board still answers after the transfer";
}

TEST(SimPty, SlowModeDropsABurstButKeepsLinesPacedByTheEcho) {
  SimProcess sim({"--quiet", "--slow", "--char-ms", "3"});
  Port port(sim.device());
  port.readUntil("> ");
  const std::string burst = "10 REM " + std::string(193, 'b') + "\r";  // 201 bytes at once
  port.write(burst);
  // The 64 kept bytes are echoed; the rest and its CR are lost, so end the line by
  // hand once the buffer has room again.
  port.readUntil(burst.substr(0, 64));
  port.write("\r");
  port.readUntil("\r\n> ");
  port.write("STATS\r");
  const std::string all = port.readUntil("\r\n> ");
  EXPECT_NE(all.find("received 208 bytes"), std::string::npos) << all;
  const std::size_t at = all.find("dropped ");
  ASSERT_NE(at, std::string::npos) << all;
  const long dropped = std::stol(all.substr(at + 8));
  EXPECT_GE(dropped, 201 - 64 - 10) << all;  // a few may be taken while the burst comes in
  EXPECT_LE(dropped, 201 - 64) << all;

  port.write("NEW\r");
  port.readUntil("NEW\r\n> ");
  std::string listing;
  for (int line = 1; line <= 8; ++line) {
    const std::string text = std::to_string(line * 10) + " PRINT \"paced line " + std::to_string(line) + "\"";
    listing += text + "\r\n";
    port.write(text + "\r");
    const std::string echo = port.readUntil(text + "\r\n> ");
    ASSERT_NE(echo.find(text + "\r\n> "), std::string::npos) << echo;
  }
  port.write("LIST\r");
  const std::string listed = port.readUntil(listing + "> ");
  EXPECT_NE(listed.find(listing + "> "), std::string::npos) << listed;
  port.write("STATS\r");
  const std::string after = port.readUntil("\r\n> ");
  EXPECT_NE(after.find("dropped " + std::to_string(dropped) + "\r\n"), std::string::npos) << after;
}

}  // namespace
}  // namespace quillet
