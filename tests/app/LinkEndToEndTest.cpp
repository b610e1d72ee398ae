// The real quillet binary and the simulated board: the command line's exit codes (with
// no display at all, so that a window would fail), the connection it asks for at
// start, and the reconnect after the board is unplugged (quillet-sim's SIGUSR1).
// Whether quillet holds the board's pty is read from /proc.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "Processes.h"
#include "TempDir.h"

namespace quillet::testing {
namespace {

std::string BinaryDir() {
  const char* d = std::getenv("QUILLET_BINARY_DIR");
  return d ? d : ".";
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  for (int t = 0; t < ms; t += 50) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// Whether process pid has the device node open.
bool HoldsDevice(pid_t pid, const std::string& device) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code ec2;
    if (std::filesystem::read_symlink(e.path(), ec2).string() == device) return true;
  }
  return false;
}

// The device of the last "quillet-sim: device at PATH" line.
std::string SimDevice(const std::string& log) {
  std::istringstream in(ReadFile(log));
  std::string line, device;
  const std::string tag = "quillet-sim: device at ";
  while (std::getline(in, line))
    if (line.rfind(tag, 0) == 0) device = line.substr(tag.size());
  return device;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class LinkEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "config");
    board_ = dir_ / "board";
  }
  bool StartSim() {
    return sim_.Start({BinaryDir() + "/tools/quillet-sim", "--link", board_}, {}, dir_ / "sim.log") &&
           WaitFor([&] { return std::filesystem::exists(board_); }, 5000);
  }
  bool StartQuillet(const std::vector<std::string>& args) {
    std::vector<std::string> argv{BinaryDir() + "/app/quillet"};
    argv.insert(argv.end(), args.begin(), args.end());
    return quillet_.Start(argv,
                          {"QT_QPA_PLATFORM=offscreen", "HOME=" + dir_.Path(),
                           "XDG_CONFIG_HOME=" + (dir_ / "config"), "QUILLET_STATS_FILE=" + (dir_ / "stats")},
                          dir_ / "quillet.log");
  }
  // SIGUSR1 to the simulator: unplug, or plug in again; waits for its report.
  void Toggle(const std::string& expect, int count) {
    kill(sim_.Pid(), SIGUSR1);
    ASSERT_TRUE(WaitFor([&] { return Count(ReadFile(dir_ / "sim.log"), expect) >= count; }, 5000)) << expect;
  }
  bool Holds() { return HoldsDevice(quillet_.Pid(), SimDevice(dir_ / "sim.log")); }

  TempDir dir_;
  Process sim_, quillet_;
  std::string board_;
};

// Bad arguments: one line naming the word, status 2, and no window (there is no display
// to open one on: creating the application would fail).
TEST_F(LinkEndToEnd, CommandLineAnswersWithoutAWindow) {
  struct Case {
    std::string args;
    int status;
    std::string out, err;
  };
  const Case cases[] = {
      {"--bogus", 2, "", "bogus"},
      {"/dev/ttyACM0 12345", 2, "", "12345"},
      {"/dev/ttyACM0 9600 8-Q-1", 2, "", "8-Q-1"},
      {"/dev/ttyACM0 9600 8-N-1 more", 2, "", "more"},
      {"--help", 0, "Usage: quillet", ""},
      {"--version", 0, "quillet ", ""},
      {"--list", 0, "", ""},
  };
  const std::string quillet = BinaryDir() + "/app/quillet";
  for (const Case& c : cases) {
    const std::string out = dir_ / "out", err = dir_ / "err";
    const std::string status = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " + quillet + " " +
                                          c.args + " >" + out + " 2>" + err + "; echo $?");
    EXPECT_EQ(status, std::to_string(c.status)) << c.args << ": " << ReadFile(err);
    const std::string e = ReadFile(err);
    if (c.status == 2) {
      EXPECT_NE(e.find(c.err), std::string::npos) << c.args << ": " << e;
      EXPECT_EQ(Count(e, "\n"), 1) << c.args << ": " << e;
      EXPECT_EQ(ReadFile(out), "");
    } else {
      EXPECT_EQ(e, "") << c.args;
      EXPECT_EQ(ReadFile(out).rfind(c.out, 0), 0u) << c.args << ": " << ReadFile(out);
    }
  }
}

TEST_F(LinkEndToEnd, PortGivenAtStartOpensReconnectsAfterUnplugAndIsSaved) {
  ASSERT_TRUE(StartSim());
  ASSERT_TRUE(StartQuillet({board_, "115200"}));
  ASSERT_TRUE(WaitFor([&] { return Holds(); }, 15000)) << ReadFile(dir_ / "quillet.log");

  for (int round = 1; round <= 2; ++round) {
    Toggle("quillet-sim: unplugged", round);
    ASSERT_TRUE(WaitFor([&] { return !Holds(); }, 5000));
    Toggle("quillet-sim: device at", round + 1);
    EXPECT_TRUE(WaitFor([&] { return Holds(); }, 5000)) << "round " << round << ": not reconnected";
  }

  EXPECT_EQ(quillet_.Stop(), 0);
  std::istringstream cfg(ReadFile(dir_ / "config/Quillet64.cfg"));
  std::string tag, port, rate;
  std::getline(cfg, tag);
  std::getline(cfg, port);
  std::getline(cfg, rate);
  EXPECT_EQ(port, board_);
  EXPECT_EQ(rate, "115200");
}

TEST_F(LinkEndToEnd, AbsentAtStartIsWaitedForAndSavedEvenIfNeverSeen) {
  ASSERT_TRUE(StartQuillet({board_, "9600", "8-N-2"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(StartSim());
  EXPECT_TRUE(WaitFor([&] { return Holds(); }, 15000)) << ReadFile(dir_ / "quillet.log");
  EXPECT_EQ(quillet_.Stop(), 0);
  const std::string cfg = ReadFile(dir_ / "config/Quillet64.cfg");
  EXPECT_NE(cfg.find(board_ + "\n9600\n8-N-2\n"), std::string::npos) << cfg;
}

// A network port whose server is not up yet at start is dialled again until it is.
TEST_F(LinkEndToEnd, NetworkPortNotAnsweringAtStartIsDialledAgain) {
  const int server = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  const int one = 1;
  setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string port = "tcp://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  // Bound but not listening: every connect is refused until listen().
  ASSERT_TRUE(StartQuillet({port, "115200"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(listen(server, 1), 0);
  pollfd p{server, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 15000), 1) << "not dialled again\n" << ReadFile(dir_ / "quillet.log");
  EXPECT_EQ(quillet_.Stop(), 0);
  close(server);
}

TEST_F(LinkEndToEnd, AutoReconnectOffLeavesTheBoardClosed) {
  WriteFile(dir_ / "config/Quillet64.ini", "[link]\nautoReconnect=false\n");
  ASSERT_TRUE(StartSim());
  ASSERT_TRUE(StartQuillet({board_, "115200"}));
  ASSERT_TRUE(WaitFor([&] { return Holds(); }, 15000)) << ReadFile(dir_ / "quillet.log");
  Toggle("quillet-sim: unplugged", 1);
  ASSERT_TRUE(WaitFor([&] { return !Holds(); }, 5000));
  Toggle("quillet-sim: device at", 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_FALSE(Holds()) << "reconnected with auto-reconnect off";
}

}  // namespace
}  // namespace quillet::testing
