/*
 * Moves whole files between disk and a string in binary mode; the line reader builds on the raw
 * read.
 */
#include "TextFile.h"

#include <cstdio>

namespace quillet {

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    bytes.append(buffer, n);
    // A short count means end of file or an error; a file of exactly 65536 bytes takes a second
    // read returning 0.
    if (n < sizeof buffer) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  if (!ok) bytes.clear();
  return ok;
}

bool ReadTextLines(const std::string& path, std::string& text) {
  if (!ReadWholeFile(path, text)) return false;
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') text.push_back('\n');
  return true;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Flush and close stand left of && so that both still run after a failed write.
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

}  // namespace quillet
