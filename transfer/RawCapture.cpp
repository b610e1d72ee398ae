/*
 * Copies received bytes to a file through a stdio buffer, putting in a text line where the
 * dropped-byte counter has moved. Start opens the file and installs the tap; Stop and Fail remove
 * the tap first, then clear file_, then close, so a non-null file_ means the capture is on.
 */
#include "RawCapture.h"

#include <cerrno>
#include <cstring>

#include "Notices.h"

namespace quillet {

RawCaptureWriter RawCapture;

std::string LostBytesLine(std::uint64_t n) {
  return "\r\n### quillet: " + std::to_string(n) + " received bytes lost (receive buffer full) ###\r\n";
}

RawCaptureWriter::~RawCaptureWriter() { Stop(); }

bool RawCaptureWriter::Start(const std::string& path) {
  Stop();
  fileName_ = path;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    RaiseNotice(NoticeCaptureCreateFailed, path, {errno, 0, 0, 0});
    return false;
  }
  std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
  // Losses from before the capture are left out: with 100 here and 130 at a later Taken, the line
  // says 30.
  droppedSeen_ = RxDroppedBytes.load(std::memory_order_relaxed);
  SetRxTap(this);
  return true;
}

void RawCaptureWriter::Stop() {
  if (!file_) return;
  SetRxTap(nullptr);
  std::FILE* f = file_;
  file_ = nullptr;
  std::fflush(f);
  std::fclose(f);
}

void RawCaptureWriter::Fail() {
  // Saved first, since the calls below may change errno.
  const int error = errno;
  SetRxTap(nullptr);
  std::FILE* f = file_;
  file_ = nullptr;
  // What did reach the file stays there.
  std::fclose(f);
  RaiseNotice(NoticeCaptureWriteFailed, fileName_, {error != 0 ? error : EIO, 0, 0, 0});
}

void RawCaptureWriter::Flush() {
  if (file_ && std::fflush(file_) != 0) Fail();
}

void RawCaptureWriter::Taken(std::span<const std::uint8_t> bytes) {
  if (!file_) return;
  // A short write that sets no errno is then reported as EIO, not as some older error.
  errno = 0;
  const std::uint64_t dropped = RxDroppedBytes.load(std::memory_order_relaxed);
  if (dropped != droppedSeen_) {
    const std::string line = LostBytesLine(dropped - droppedSeen_);
    droppedSeen_ = dropped;
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) return Fail();
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail();
}

}  // namespace quillet
