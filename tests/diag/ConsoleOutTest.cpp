// Standard output as the diagnostics meet it in use: a pipe whose reader has gone
// (`quillet | head -c1`), a pipe or terminal nobody reads.  Writes must neither end the
// program nor wait, and the descriptor shared with the shell must stay as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "ConsoleOut.h"
#include "Diag.h"
#include "RxTrace.h"

namespace quillet {
namespace {

const std::vector<std::uint8_t>& FullChunk() {
  static const std::vector<std::uint8_t> chunk(250, 0x1B);  // the widest trace there is
  return chunk;
}

// Standard output redirected to `fd` for the life of the object.
class StdoutTo {
 public:
  explicit StdoutTo(int fd) : saved_(dup(STDOUT_FILENO)) { dup2(fd, STDOUT_FILENO); }
  ~StdoutTo() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

// 4000 traces of 250 bytes (about 5 MB) into something that takes almost nothing.
void FloodTraces() {
  for (int i = 0; i < 4000; ++i) RxTrace(FullChunk());
  WriteDiagLine("PASS: ", FullChunk());
}

TEST(ConsoleOut, ClosedPipeDoesNotEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int p[2];
        if (pipe(p) != 0) _exit(2);
        close(p[0]);  // the reader has gone, as after `| head -c1`
        dup2(p[1], STDOUT_FILENO);
        signal(SIGPIPE, SIG_DFL);
        FloodTraces();
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ConsoleOut, PipeNobodyReadsNeverBlocksAndTheRestStillArrives) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  fcntl(p[0], F_SETPIPE_SZ, 4096);
  {
    StdoutTo redirect(p[1]);
    const auto t0 = std::chrono::steady_clock::now();
    FloodTraces();  // would wait for ever on a blocking write
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
    // The shell's description of the pipe is left blocking.
    EXPECT_EQ(fcntl(STDOUT_FILENO, F_GETFL) & O_NONBLOCK, 0);
    // Once the reader catches up, new lines go through again, whole.
    char drain[65536];
    fcntl(p[0], F_SETFL, O_NONBLOCK);
    while (read(p[0], drain, sizeof drain) > 0) {
    }
    const std::uint8_t ok[] = {'O', 'K'};
    WriteDiagLine("PASS: ", ok);
    const ssize_t n = read(p[0], drain, sizeof drain);
    EXPECT_EQ(std::string(drain, n > 0 ? static_cast<std::size_t>(n) : 0), "PASS: OK\n");
  }
  close(p[0]);
  close(p[1]);
}

TEST(ConsoleOut, PausedTerminalNeverBlocks) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    StdoutTo redirect(slave);
    const auto t0 = std::chrono::steady_clock::now();
    FloodTraces();  // nobody reads the terminal: its buffer fills
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
    EXPECT_EQ(fcntl(STDOUT_FILENO, F_GETFL) & O_NONBLOCK, 0);
  }
  close(slave);
  close(master);
}

}  // namespace
}  // namespace quillet
