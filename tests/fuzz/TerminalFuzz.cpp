// libFuzzer target for the receive path: random bytes through escape
// interpreter, graphics interpreter and text layer.  Besides the sanitizers it
// checks that the cursor stays in 1..81 x 1..24, that ScreenText holds only
// printable bytes, that the batched drain path gives the same screen as byte by
// byte, and (for a quarter of the inputs) that the lazily kept picture equals a fresh one.
#include <QFont>
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <span>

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
  return 0;
}
