// The log writer with real files: what reaches the disk and when, resuming with
// Alt+L, and every way logging can end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <regex>
#include <vector>
#include <string>

#include "LogWriter.h"
#include "Notices.h"
#include "PtyTools.h"
#include "TextLayer.h"

namespace quillet {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

void Log(LogWriter& log, std::string_view s) {
  for (char c : s) log.LogChar(static_cast<std::uint8_t>(c));
}

// Empties the notice slot, giving back the pending code (0 = none) and its text.
int TakePendingNotice(std::string* text = nullptr) {
  int code = 0;
  std::string t;
  std::array<int, 4> args{};
  if (!TakeNotice(code, t, args)) return 0;
  if (text) *text = t;
  return code;
}

class LogWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { TakePendingNotice(); }
  TempDir dir;
  LogWriter log;
};

TEST_F(LogWriterTest, LineIsOnDiskAsSoonAsItsCrIsLogged) {
  const std::string path = dir.Path("session.log");
  ASSERT_TRUE(log.StartLog(path));
  EXPECT_TRUE(log.LoggingOn());
  Log(log, "OK");
  EXPECT_EQ(ReadFileBytes(path), "");  // buffered until the line end
  Log(log, "\r");
  EXPECT_EQ(ReadFileBytes(path), "OK\r");
  Log(log, "\n\tA");
  log.StopLog();
  EXPECT_FALSE(log.LoggingOn());
  EXPECT_EQ(ReadFileBytes(path), "OK\r\n\tA");
}

TEST_F(LogWriterTest, NewLogTruncatesAnOldFile) {
  const std::string path = dir.Path("old.log");
  WriteFileBytes(path, "old contents\r\n");
  ASSERT_TRUE(log.StartLog(path));
  Log(log, "new\r");
  log.StopLog();
  EXPECT_EQ(ReadFileBytes(path), "new\r");
}

TEST_F(LogWriterTest, AltLResumesAtTheEndOfTheSameFile) {
  const std::string path = dir.Path("resume.log");
  ASSERT_TRUE(log.StartLog(path));
  Log(log, "first\r\n");
  log.ToggleLogAppend();  // Alt+L while logging: stop
  EXPECT_FALSE(log.LoggingOn());
  Log(log, "not logged\r\n");
  log.ToggleLogAppend();  // Alt+L again: append
  EXPECT_TRUE(log.LoggingOn());
  Log(log, "second\r\n");
  log.StopLog();
  EXPECT_EQ(ReadFileBytes(path), "first\r\nsecond\r\n");
  EXPECT_EQ(TakePendingNotice(), 0);
}

TEST_F(LogWriterTest, AltLBeforeAnyLogDoesNothing) {
  log.ToggleLogAppend();
  EXPECT_FALSE(log.LoggingOn());
  EXPECT_EQ(TakePendingNotice(), 0);
}

TEST_F(LogWriterTest, FileThatCannotBeCreatedRaisesNotice13) {
  const std::string path = dir.Path("missing-dir/x.log");
  EXPECT_FALSE(log.StartLog(path));
  EXPECT_FALSE(log.LoggingOn());
  std::string text;
  EXPECT_EQ(TakePendingNotice(&text), 13);
  EXPECT_EQ(text, path);
  EXPECT_EQ(NoticeMessage(13, text, {}),
            "\r      Could not create new Log File:      \r      " + path + "      \r");
  log.LogChar('x');  // harmless while off
  log.StopLog();
}

TEST_F(LogWriterTest, FileThatCannotBeReopenedRaisesNotice12) {
  const std::string path = dir.Path("gone.log");
  ASSERT_TRUE(log.StartLog(path));
  log.StopLog();
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);  // now a directory: no append possible
  log.ToggleLogAppend();
  EXPECT_FALSE(log.LoggingOn());
  std::string text;
  EXPECT_EQ(TakePendingNotice(&text), 12);
  EXPECT_EQ(text, path);
}

TEST_F(LogWriterTest, WriteErrorEndsLoggingWithANoticeNamingFileAndError) {
  // /dev/full takes the open but refuses every write that reaches it.
  ASSERT_TRUE(log.StartLog("/dev/full"));
  Log(log, "lost");
  EXPECT_TRUE(log.LoggingOn());
  Log(log, "\r");  // the flush fails
  EXPECT_FALSE(log.LoggingOn());
  int code = 0;
  std::string text;
  std::array<int, 4> args{};
  ASSERT_TRUE(TakeNotice(code, text, args));
  EXPECT_EQ(code, 17);
  EXPECT_EQ(NoticeMessage(code, text, args),
            FrameMessage({"Error writing to Log File:", "/dev/full", "No space left on device", "",
                          "Logging has been stopped"}));
  // Every later way of stopping finds nothing to close, and nothing is raised again.
  log.StopLog();
  log.StopLog();
  Log(log, "more\r");
  EXPECT_FALSE(log.LoggingOn());
  EXPECT_EQ(TakePendingNotice(), 0);
}

// A file system that fills up in the middle of a line (here: the file size limit): the
// lines already on disk stay, logging stops, and the notice names the error.
TEST_F(LogWriterTest, DiskFullMidLineKeepsWhatWasWritten) {
  const std::string path = dir.Path("full.log");
  ASSERT_TRUE(log.StartLog(path));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore {}, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit small = saved;
  small.rlim_cur = 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Log(log, "first line\r\n");  // 12 bytes: fit
  const bool onAfterFirst = log.LoggingOn();
  Log(log, "second line\r\n");  // crosses the 20-byte limit at its CR
  const bool onAfterSecond = log.LoggingOn();
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_TRUE(onAfterFirst);
  EXPECT_FALSE(onAfterSecond);
  EXPECT_EQ(ReadFileBytes(path), "first line\r\nsecond l");  // the first 20 bytes
  std::string text;
  EXPECT_EQ(TakePendingNotice(&text), 17);
  EXPECT_EQ(text, path);
}

TEST_F(LogWriterTest, StoppingTwiceIsHarmless) {
  const std::string path = dir.Path("twice.log");
  ASSERT_TRUE(log.StartLog(path));
  Log(log, "x");
  log.StopLog();
  log.StopLog();
  EXPECT_EQ(ReadFileBytes(path), "x");
  // A new log after all that works as before.
  ASSERT_TRUE(log.StartLog(path));
  Log(log, "y\r");
  EXPECT_EQ(ReadFileBytes(path), "y\r");
}

TEST_F(LogWriterTest, StartingAnotherLogClosesTheFirst) {
  const std::string a = dir.Path("a.log");
  const std::string b = dir.Path("b.log");
  ASSERT_TRUE(log.StartLog(a));
  Log(log, "into a");
  ASSERT_TRUE(log.StartLog(b));
  Log(log, "into b");
  log.StopLog();
  EXPECT_EQ(ReadFileBytes(a), "into a");
  EXPECT_EQ(ReadFileBytes(b), "into b");
  EXPECT_EQ(log.FileName(), b);
}

TEST_F(LogWriterTest, TextLayerHandsOnOnlyWhatItShowsAsText) {
  // Through the real PutChar: bytes 128..255, BEL and BS appear on screen only.
  const std::string path = dir.Path("screen.log");
  ASSERT_TRUE(log.StartLog(path));
  TextLayer text;
  text.SetLogSink(&log);
  for (std::uint8_t b : std::string("OK\r\n\xe9\xb0\x07\x08" "A\t\r")) text.PutChar(b);
  log.StopLog();
  EXPECT_EQ(ReadFileBytes(path), "OK\r\nA\t\r");
}

// The "timestamps" option: local time to the millisecond, then a blank.
TEST(LogStamp, Format) {
  const char* const tz = std::getenv("TZ");
  const std::string saved = tz ? tz : "";
  struct Case {
    const char* zone;
    std::int64_t epochMs;
    const char* want;
  };
  const Case cases[] = {
      {"UTC0", 1797924662123, "2026-12-22 07:31:02.123 "},
      {"UTC0", 0, "1970-01-01 00:00:00.000 "},
      {"UTC0", 1797924662009, "2026-12-22 07:31:02.009 "},
      {"CET-1", 1797924662999, "2026-12-22 08:31:02.999 "},
      {"UTC0", -1, "1969-12-31 23:59:59.999 "},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    EXPECT_EQ(FormatLogStamp(c.epochMs), c.want) << c.zone << " " << c.epochMs;
  }
  if (tz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST_F(LogWriterTest, TimestampsStartEveryLine) {
  const std::string path = dir.Path("stamped.log");
  log.Timestamps = true;
  const auto now = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  const std::int64_t before = now();
  ASSERT_TRUE(log.StartLog(path));
  Log(log, "OK\r\n\r\nREADY\r\npartial");
  log.StopLog();
  const std::int64_t after = now();
  const std::string got = ReadFileBytes(path);
  // Four lines (an empty one included), each behind a stamp between before and after.
  const std::regex line("(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) ([^\\n]*\\n?)");
  std::vector<std::string> texts;
  for (auto it = std::sregex_iterator(got.begin(), got.end(), line); it != std::sregex_iterator(); ++it) {
    const std::string stamp = (*it)[1];
    EXPECT_GE(stamp + " ", FormatLogStamp(before));
    EXPECT_LE(stamp + " ", FormatLogStamp(after));
    texts.push_back((*it)[2]);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"OK\r\n", "\r\n", "READY\r\n", "partial"})) << got;
  EXPECT_EQ(got.size(), 4 * LogStampLength + std::string("OK\r\n\r\nREADY\r\npartial").size());
}

}  // namespace
}  // namespace quillet
