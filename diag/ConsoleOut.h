// Output targets for the console diagnostics: a fixed stack buffer that goes to
// standard output with as few write() calls as possible, and a bounded char array
// for the pure formatters.  Neither allocates.
#pragma once
#include <cstddef>
#include <cstring>

namespace quillet {

// Writes [data, data+size) to standard output without ever waiting: what a full pipe or
// a paused terminal cannot take now is dropped, and a closed pipe (SIGPIPE is ignored)
// or any other error is ignored.  A diagnostic line is not worth failing or stalling
// the serial thread for.
void WriteToStdout(const char* data, std::size_t size);

// Looks at standard output once at start-up (and ignores SIGPIPE); WriteToStdout does
// the same whenever standard output has changed.
void PrepareConsoleOutput();

template <std::size_t N>
class StdoutBuffer {
 public:
  void Put(const char* data, std::size_t size) {
    while (size > 0) {
      if (used_ == N) Flush();
      std::size_t n = N - used_ < size ? N - used_ : size;
      std::memcpy(buf_ + used_, data, n);
      used_ += n;
      data += n;
      size -= n;
    }
  }
  void Flush() {
    if (used_ > 0) WriteToStdout(buf_, used_);
    used_ = 0;
  }

 private:
  char buf_[N];
  std::size_t used_ = 0;
};

// Copies what fits into out[0..cap) and counts the whole length, like snprintf
// (but without a terminating NUL).
class BoundedOut {
 public:
  BoundedOut(char* out, std::size_t cap) : out_(out), cap_(cap) {}
  void Put(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i, ++length_) {
      if (length_ < cap_) out_[length_] = data[i];
    }
  }
  std::size_t Length() const { return length_; }

 private:
  char* out_;
  std::size_t cap_;
  std::size_t length_ = 0;
};

}  // namespace quillet
