// How far the paste window widens against devices of different paces, in simulated
// time: every 15 ms the device echoes what it has had time for and the paste sends what
// the window has room for, as the drain and PasteAfterDrain do.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>

#include "PasteWindow.h"

namespace quillet {
namespace {

constexpr int kBaud = 115200;
constexpr Stamp kTickMs = 15;

// A device that echoes the text it was sent (CR as CR LF) at `bytesPerSecond`, and the
// paste feeding it under the window.
class Board {
 public:
  explicit Board(int bytesPerSecond) : bytesPerSecond_(bytesPerSecond) {
    for (int i = 0; i < 400; ++i) text_ += std::string(100, 'A') + "\r";
  }

  // Bytes sent one at a time for `ms` (paced false), echoed at once.
  void SendSingly(Stamp ms) {
    for (const Stamp end = now_ + ms; now_ < end; now_ += kTickMs) {
      Send(1, false);
      Echo(sent_ - echoed_);
    }
  }
  // The window's paste for `ms`; the widest window it reached.
  int Paste(Stamp ms) {
    int widest = window_.Window();
    for (const Stamp end = now_ + ms; now_ < end; now_ += kTickMs) {
      // What the device had time for, up to what it holds (a quiet device saves up nothing).
      const std::int64_t n = std::min<std::int64_t>(bytesPerSecond_ * kTickMs / 1000, sent_ - echoed_);
      Echo(n);
      Send(window_.Room(), true);
      widest = std::max(widest, window_.Window());
    }
    return widest;
  }

 private:
  // Queues up to n bytes, telling the window line by line as Paste.cpp does.
  void Send(int n, bool paced) {
    while (n > 0) {
      const std::size_t cr = text_.find('\r', static_cast<std::size_t>(sent_));
      const int toCr = static_cast<int>(cr) - sent_;
      const int take = std::min(n, toCr);
      if (take > 0) window_.Sent(std::string_view(text_).substr(static_cast<std::size_t>(sent_), static_cast<std::size_t>(take)), 0, false, now_, paced);
      sent_ += take;
      n -= take;
      if (n > 0) {
        window_.Sent({}, 1, true, now_, paced);
        ++sent_;
        --n;
      }
    }
  }
  void Echo(std::int64_t n) {
    std::string echo;
    for (; n > 0; --n) {
      const char c = text_[static_cast<std::size_t>(echoed_++)];
      echo += c == '\r' ? std::string("\r\n") : std::string(1, c);
    }
    window_.Received(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(echo.data()), echo.size()), now_, kBaud);
  }

  std::string text_;
  PasteWindow window_;
  int bytesPerSecond_;
  int sent_ = 0, echoed_ = 0;
  Stamp now_ = 100000;
};

// A device that keeps up with the line gets the widest window within a few tenths of a
// second, also after the first second's bytes sent one at a time (whose echo says
// nothing about its pace); one that echoes at a quarter of the line's rate never gets
// more than two start windows.
TEST(PasteWindowTest, WidensOnlyForADeviceThatKeepsUpWithTheLine) {
  const struct {
    const char* name;
    int bytesPerSecond;
    Stamp singlyMs;
    Stamp pasteMs;
    int widestAtLeast, widestAtMost;
  } cases[] = {
      {"at the line's rate", kBaud / 10, 0, 600, PasteWindow::kMaxWindow, PasteWindow::kMaxWindow},
      {"at the line's rate after a slow start", kBaud / 10, 1000, 600, PasteWindow::kMaxWindow, PasteWindow::kMaxWindow},
      {"at a quarter of the line's rate", kBaud / 40, 1000, 3000, PasteWindow::kStartWindow, 2 * PasteWindow::kStartWindow},
  };
  for (const auto& c : cases) {
    Board board(c.bytesPerSecond);
    board.SendSingly(c.singlyMs);
    const int widest = board.Paste(c.pasteMs);
    EXPECT_GE(widest, c.widestAtLeast) << c.name;
    EXPECT_LE(widest, c.widestAtMost) << c.name;
  }
}

}  // namespace
}  // namespace quillet
