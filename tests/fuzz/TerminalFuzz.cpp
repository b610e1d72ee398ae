// libFuzzer target for the receive path: random bytes through escape
// interpreter, graphics interpreter and text layer.  Besides the sanitizers it
// checks that the cursor stays in 1..81 x 1..24, that ScreenText holds only
// printable bytes, that the batched drain path gives the same screen as byte by
// byte, and (for a quarter of the inputs) that the lazily kept picture equals a fresh one.
// The same bytes also come from a network server through the RFC 2217 telnet filter: it
// keeps no more than it got, gives the same result however the bytes are cut into reads,
// keeps its answers within its buffer, and what it passes on leaves the screen sane.
#include <QFont>
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <sys/ioctl.h>

#include <algorithm>
#include <span>

#include "TelnetFilter.h"
#include "Terminal.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

const QFont& FuzzFont() {
  static const QFont font = [] {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(12);
    return f;
  }();
  return font;
}

void CheckScreen(const quillet::TextLayer& t) {
  Check(t.CursorCol >= 1 && t.CursorCol <= 81 && t.CursorRow >= 1 && t.CursorRow <= 24);
  Check(t.ScrollTop >= 1 && t.ScrollTop < t.ScrollBottom && t.ScrollBottom <= 24);
  for (int r = 1; r <= 24; ++r)
    for (const char c : t.ScreenRow(r)) Check(c >= 0x20 && c <= 0x7E);
}

// The server's bytes through the telnet filter, whole and in uneven reads, then on to a
// terminal.  The filter's answers are taken now and then, and requests are made between
// reads, as the serial thread does.
void CheckTelnetPath(const std::uint8_t* data, std::size_t size) {
  static std::uint8_t whole[1u << 16], pieces[1u << 16];
  quillet::TelnetFilter a, b;
  a.Start();
  b.Start();
  std::copy(data, data + size, whole);
  const std::size_t kept = a.Receive(whole, size);
  Check(kept <= size);
  std::size_t at = 0, step = 1, keptPieces = 0;
  while (at < size) {
    const std::size_t n = std::min(size - at, step);
    std::copy(data + at, data + at + n, pieces + keptPieces);
    const std::size_t k = b.Receive(pieces + keptPieces, n);
    Check(k <= n);
    keptPieces += k;
    at += n;
    step = step * 5 % 257 + 1;
    Check(b.Output().size() <= quillet::TelnetFilter::OutputMax);
  }
  Check(keptPieces == kept && std::equal(whole, whole + kept, pieces));
  Check(a.Output().size() == b.Output().size() && std::equal(a.Output().begin(), a.Output().end(), b.Output().begin()));
  Check((a.Lines().Known & ~(TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CD | TIOCM_RI)) == 0);
  // Answers taken in part and requests made between reads never overflow.
  b.TakeOutput(b.Output().size() / 2);
  b.RequestLineSettings(static_cast<int>(size), 7, 2, 2);
  b.RequestControl(quillet::TelnetFilter::BreakOn);
  Check(b.Output().size() <= quillet::TelnetFilter::OutputMax);

  quillet::Terminal viaTelnet(nullptr);
  for (std::size_t i = 0; i < kept; ++i)
    if (whole[i] != 5) viaTelnet.FeedByte(whole[i]);
  CheckScreen(viaTelnet.Text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication* app = new QGuiApplication(*argc, *argv);
  (void)app;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return -1;
  const bool paint = size > 0 && (data[0] & 3) == 1;
  quillet::Terminal bytewise(nullptr), batched(nullptr);
  if (paint) bytewise.SetCell(FuzzFont(), 8, 14);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 5) continue;  // ENQ is the drain's, never the interpreters'
    bytewise.FeedByte(data[i]);
    const quillet::TextLayer& t = bytewise.Text;
    Check(t.CursorCol >= 1 && t.CursorCol <= 81 && t.CursorRow >= 1 && t.CursorRow <= 24);
    if (paint && i % 997 == 0) bytewise.Text.Picture();
  }
  CheckScreen(bytewise.Text);

  // The drain's path, in uneven batches.
  std::size_t at = 0, step = 1;
  while (at < size) {
    const std::size_t n = std::min(size - at, step);
    Check(batched.Receive(std::span<const std::uint8_t>(data + at, n)) == n);
    at += n;
    step = step * 3 % 1021 + 1;
  }
  CheckScreen(batched.Text);
  for (int r = 1; r <= 24; ++r) {
    Check(batched.Text.ScreenRow(r) == bytewise.Text.ScreenRow(r));
    for (int c = 1; c <= 80; ++c) Check(batched.Text.PaintAt(r, c) == bytewise.Text.PaintAt(r, c));
  }
  Check(batched.Text.CursorCol == bytewise.Text.CursorCol && batched.Text.CursorRow == bytewise.Text.CursorRow);

  if (paint) {
    const QImage lazy = bytewise.Text.Picture().copy();
    bytewise.Text.SetFont(FuzzFont(), 8, 14);  // forgets every pixel
    Check(lazy == bytewise.Text.Picture());
  }

  CheckTelnetPath(data, size);
  return 0;
}
