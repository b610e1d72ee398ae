#include "LogWriter.h"

#include <cerrno>

#include "Notices.h"

namespace quillet {

LogWriter LogFile;

namespace {
constexpr int kNoticeAppendFailed = 12;
constexpr int kNoticeCreateFailed = 13;
constexpr int kNoticeWriteFailed = 17;
}  // namespace

LogWriter::~LogWriter() { StopLog(); }

bool LogWriter::Open(const char* mode) {
  StopLog();
  file_ = std::fopen(fileName_.c_str(), mode);
  if (file_) std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
  return file_ != nullptr;
}

bool LogWriter::StartLog(const std::string& path) {
  fileName_ = path;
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

void LogWriter::LogChar(std::uint8_t ch) {
  if (!file_) return;
  bool ok = std::fputc(ch, file_) != EOF;
  if (ok && ch == 13) ok = std::fflush(file_) == 0;
  if (ok) return;
  // A full disk or any other write error: the user must not go on believing the session
  // is recorded.  What reached the file stays there.
  const int error = errno;
  StopLog();
  RaiseNotice(kNoticeWriteFailed, fileName_, {error, 0, 0, 0});
}

}  // namespace quillet
