// The "raw capture": every byte taken from RxRing written unchanged to a file
// chosen by the user (escape sequences, graphics commands and the bytes an XModem
// transfer reads included), for debugging a board.  Independent of the log.
// Bytes the serial thread had to drop (ring full) go in as a marked line where the
// loss is noticed.  User-interface thread only: it is the ring's tap.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "Rings.h"

namespace quillet {

inline constexpr int NoticeCaptureCreateFailed = 31;  // "Could not create Raw Capture File:"
inline constexpr int NoticeCaptureWriteFailed = 32;   // "Error writing to Raw Capture File:"

// The marked line for n bytes lost before the bytes that follow it.
std::string LostBytesLine(std::uint64_t n);

class RawCaptureWriter : public RxTap {
 public:
  RawCaptureWriter() = default;
  RawCaptureWriter(const RawCaptureWriter&) = delete;
  RawCaptureWriter& operator=(const RawCaptureWriter&) = delete;
  ~RawCaptureWriter() override;

  bool On() const { return file_ != nullptr; }
  const std::string& FileName() const { return fileName_; }
  // Creates or truncates the file and installs itself as RxRing's tap; on failure
  // raises NoticeCaptureCreateFailed (the name and the error) and stays off.
  bool Start(const std::string& path);
  // Flushes and closes, ignoring errors; harmless when off.
  void Stop();
  // Hands what is buffered to the file (the main tick, once per tick).  A failure
  // is handled as in Taken.
  void Flush();
  // A write failure (a full disk) raises NoticeCaptureWriteFailed with the name and
  // the error and turns the capture off; what was written stays.
  void Taken(std::span<const std::uint8_t> bytes) override;

 private:
  void Fail();

  std::FILE* file_ = nullptr;
  std::string fileName_;
  std::uint64_t droppedSeen_ = 0;  // RxDroppedBytes when last looked at
  char buffer_[65536];
};

// The program's one capture.
extern RawCaptureWriter RawCapture;

}  // namespace quillet
