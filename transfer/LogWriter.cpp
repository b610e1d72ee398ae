#include "LogWriter.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "Notices.h"

namespace quillet {

LogWriter LogFile;

namespace {
constexpr int kNoticeAppendFailed = 12;
constexpr int kNoticeCreateFailed = 13;
constexpr int kNoticeWriteFailed = 17;
}  // namespace

namespace {

std::int64_t WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// "YYYY-MM-DD HH:MM:SS" of a second, local time, into out[0..18].
void FormatSecond(std::int64_t second, LogStamp& out) {
  const std::time_t t = static_cast<std::time_t>(second);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", (tm.tm_year + 1900) % 10000, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::memcpy(out.data(), text, 19);
}

void FormatMillis(std::int64_t ms, LogStamp& out) {
  out[19] = '.';
  out[20] = static_cast<char>('0' + ms / 100);
  out[21] = static_cast<char>('0' + ms / 10 % 10);
  out[22] = static_cast<char>('0' + ms % 10);
  out[23] = ' ';
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

void FormatLogStamp(std::int64_t epochMs, LogStamp& out) {
  const std::int64_t second = FloorDiv(epochMs, 1000);
  FormatSecond(second, out);
  FormatMillis(epochMs - second * 1000, out);
}

std::string FormatLogStamp(std::int64_t epochMs) {
  LogStamp s;
  FormatLogStamp(epochMs, s);
  return std::string(s.data(), s.size());
}

LogWriter::~LogWriter() { StopLog(); }

bool LogWriter::Open(const char* mode) {
  StopLog();
  file_ = std::fopen(fileName_.c_str(), mode);
  if (file_) std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
  return file_ != nullptr;
}

bool LogWriter::StartLog(const std::string& path) {
  fileName_ = path;
  atLineStart_ = true;
  if (Open("wb")) return true;
  RaiseNotice(kNoticeCreateFailed, fileName_);
  return false;
}

void LogWriter::StopLog() {
  // Only a file that is open is flushed and closed, so stopping twice (say a write
  // error followed by a full reset) never touches a closed file.
  if (!file_) return;
  std::FILE* f = file_;
  file_ = nullptr;
  std::fflush(f);
  std::fclose(f);
}

void LogWriter::ToggleLogAppend() {
  if (LoggingOn()) {
    StopLog();
    return;
  }
  if (fileName_.empty()) return;
  if (!Open("ab")) RaiseNotice(kNoticeAppendFailed, fileName_);
}

bool LogWriter::WriteStamp() {
  // The date and time of a second are worked out once; lines within it only
  // change the milliseconds.
  const std::int64_t now = WallClockMs();
  const std::int64_t second = FloorDiv(now, 1000);
  if (second != stampSecond_) {
    FormatSecond(second, stamp_);
    stampSecond_ = second;
  }
  FormatMillis(now - second * 1000, stamp_);
  return std::fwrite(stamp_.data(), 1, stamp_.size(), file_) == stamp_.size();
}

void LogWriter::LogChar(std::uint8_t ch) {
  if (!file_) return;
  bool ok = true;
  if (atLineStart_ && Timestamps) ok = WriteStamp();
  atLineStart_ = ch == 10;
  ok = ok && std::fputc(ch, file_) != EOF;
  if (ok && ch == 13) ok = std::fflush(file_) == 0;
  if (ok) return;
  // A full disk or any other write error: the user must not go on believing the session
  // is recorded.  What reached the file stays there.
  const int error = errno;
  StopLog();
  RaiseNotice(kNoticeWriteFailed, fileName_, {error, 0, 0, 0});
}

}  // namespace quillet
