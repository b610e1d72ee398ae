/*
 * Loops on write(), advancing past the bytes each call accepted, until none remain or an error
 * other than EINTR stops it.
 */
#include "ConsoleOut.h"

#include <cerrno>
#include <unistd.h>

namespace quillet {

void WriteToStdout(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace quillet
