// A program listing pasted from a file into a slow board with a small input buffer
// arrives whole: the paste keeps pace with the board's echo.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <QTest>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "AppFixture.h"
#include "NumberedLines.h"
#include "FileDialogs.h"
#include "Processes.h"

namespace quillet::testing {
namespace {

// Adds the paste driver shared by the tests below that do not write the steps out themselves. A
// port must already be open, since PasteFile only starts the paste and waits for it.
class PasteEndToEnd : public AppFixture {
 protected:
  // Pastes the file with the window's timers running; true when the paste finished.
  bool PasteFile(const std::string& file) {
    // The answer captures file by reference, so it is cleared as soon as the menu call returns and
    // cannot outlive the argument.
    FileDialogAnswer = [&](FileDialog) { return std::optional<std::string>(file); };
    form_->MenuItem4A1and2Click(true);
    FileDialogAnswer = nullptr;
    // PastePos is nonzero while a paste is under way. Zero here means none began, which must not
    // pass for a finished one.
    if (PastePos == 0) return false;
    form_->Timer1->start();
    form_->Timer3->start();
    // qWait runs the event loop, so the timers keep firing; a plain sleep would stall the paste.
    // The limit is 240 seconds in steps of 100 ms, and PastePos is read again at the end to tell a
    // timeout from completion.
    for (int waited = 0; PastePos != 0 && waited < 240000; waited += 100) QTest::qWait(100);
    QTest::qWait(1500);  // the device's answer to the last line
    form_->Timer1->stop();
    form_->Timer3->stop();
    return PastePos == 0;
  }
};

std::string LongLines(int count) { return test::NumberedLines(count, 7); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  return got.str();
}

using test::WithLineEnds;

TEST_F(PasteEndToEnd, ListingReachesASlowBoardComplete) {
  const std::string link = home_ / "board", stored = home_ / "program.txt", file = home_ / "listing.bas";
  Process sim;
  ASSERT_TRUE(sim.Start({std::string(std::getenv("QUILLET_BINARY_DIR")) + "/tools/quillet-sim", "--link", link,
                         "--slow", "--char-ms", "2", "--buffer", "64", "--quiet", "--program-file", stored}));
  // Waits up to 2 seconds (100 times 20 ms) for the simulator's link, which must exist before
  // OpenPort uses it.
  for (int i = 0; i < 100 && !std::filesystem::exists(link); ++i) QTest::qWait(20);
  std::string listing;
  for (int n = 1; n <= 200; ++n) listing += std::to_string(n * 10) + " PRINT \"LINE " + std::to_string(n) + "\"\n";
  // The temporary stream is destroyed at the end of this statement, so the listing is flushed and
  // closed before the paste reads it.
  std::ofstream(file) << listing;

  OpenPort(link, 115200, 8, 0, 1);
  ASSERT_EQ(Connected.load(), 2);
  FileDialogAnswer = [&](FileDialog) { return std::optional<std::string>(file); };
  form_->MenuItem4A1and2Click(true);
  FileDialogAnswer = nullptr;
  ASSERT_NE(PastePos, 0);
  form_->Timer1->start();
  form_->Timer3->start();
  for (int waited = 0; PastePos != 0 && waited < 240000; waited += 100) QTest::qWait(100);
  ASSERT_EQ(PastePos, 0) << "paste did not finish";
  QTest::qWait(1500);  // the board's echo of the last line
  form_->Timer1->stop();
  form_->Timer3->stop();
  ClosePort();
  // The simulator must have exited before its program file is read; Stop gives 0 only for a normal
  // exit with status 0.
  ASSERT_EQ(sim.Stop(), 0);

  std::ifstream in(stored, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  std::string expected;
  // Turns each "\n" into "\r\n". Every line of the listing ends in "\n", so find always succeeds
  // and start finishes exactly at listing.size().
  for (std::size_t start = 0; start < listing.size();) {
    const std::size_t end = listing.find('\n', start);
    expected += listing.substr(start, end - start) + "\r\n";
    start = end + 1;
  }
  EXPECT_EQ(got.str(), expected + "dropped 0\n");
}

TEST_F(PasteEndToEnd, LongLinesReachASlowBoardExactWithNothingDropped) {
  const std::string link = home_ / "board", stored = home_ / "program.txt", file = home_ / "long.bas";
  Process sim;
  ASSERT_TRUE(sim.Start({std::string(std::getenv("QUILLET_BINARY_DIR")) + "/tools/quillet-sim", "--link", link,
                         "--slow", "--char-ms", "1", "--quiet", "--program-file", stored}));
  for (int i = 0; i < 100 && !std::filesystem::exists(link); ++i) QTest::qWait(20);
  const std::string listing = LongLines(40);
  std::ofstream(file) << listing;
  OpenPort(link, 38400, 8, 0, 1);
  ASSERT_EQ(Connected.load(), 2);
  ASSERT_TRUE(PasteFile(file)) << "paste did not finish";
  ClosePort();
  ASSERT_EQ(sim.Stop(), 0);
  EXPECT_EQ(ReadAll(stored), WithLineEnds(listing, "\r\n") + "dropped 0\n");
}

TEST_F(PasteEndToEnd, ADeviceThatNeverEchoesGetsThePasteWhole) {
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  // With a blocking read the thread could wait forever on a quiet line and never see stop, and
  // join would hang.
  fcntl(master, F_SETFL, O_NONBLOCK);
  std::atomic<bool> stop{false};
  std::string got;
  // Only this thread touches got until join returns, so the string needs no lock.
  std::thread reader([&] {
    char buf[4096];
    while (!stop.load()) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<std::size_t>(n));
      else usleep(5000);
    }
  });
  const std::string file = home_ / "silent.bas", listing = LongLines(60);
  std::ofstream(file) << listing;
  OpenPort(name, 38400, 8, 0, 1);
  // EXPECT rather than ASSERT while the reader runs: an early return would destroy a joinable
  // std::thread, which terminates the program.
  EXPECT_EQ(Connected.load(), 2);
  EXPECT_TRUE(PasteFile(file)) << "paste did not finish";
  ClosePort();
  // The reader quits at stop even if bytes are left, so it relies on the 1.5 seconds PasteFile
  // waits after the last line to drain the pty.
  stop = true;
  reader.join();
  close(slave);
  close(master);
  // These are the raw bytes on the wire, where a line ends in "\r" alone; the simulator's program
  // file has "\r\n".
  EXPECT_EQ(got, WithLineEnds(listing, "\r"));
}

}  // namespace
}  // namespace quillet::testing
