#include "AppGlue.h"

#include <QApplication>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextStream>
#include <QWheelEvent>

#include "AppKeyboard.h"
#include "BellState.h"
#include "BellThread.h"
#include "ConnectionEnd.h"
#include "Diag.h"
#include "DisplayState.h"
#include "KeyEvents.h"
#include "Keyboard.h"
#include "LogWriter.h"
#include "NoKeyboardPicture.h"
#include "Options.h"
#include "Paste.h"
#include "RawCapture.h"
#include "Notices.h"
#include "PopupMenu.h"
#include "Port.h"
#include "RawSend.h"
#include "Reconnect.h"
#include "Rings.h"
#include "ScreenFont.h"
#include "SerialState.h"
#include "SerialThread.h"
#include "Settings.h"
#include "TForm1.h"

namespace quillet {

// --- Interfaces the core asks for -----------------------------------------------

void AppReplies::Reply(std::string_view bytes) {
  // Bytes that fail this test are dropped, not queued, so an answer called for during a paste is
  // not sent once the paste is over.
  if (PastePos == 0 && Connected.load() == 2) TxPut(bytes);
}

void AppResetHooks::StopLogging() { LogFile.StopLog(); }
void AppResetHooks::CancelPaste() { quillet::CancelPaste(); }

bool AppLogSink::LoggingOn() const { return LogFile.LoggingOn(); }
void AppLogSink::LogChar(std::uint8_t ch) { LogFile.LogChar(ch); }

// --- Settings ----------------------------------------------------------------------

namespace {

Settings Loaded;  // what the settings file said (or the defaults)

// Qt reports a point size of -1 for a font set in pixels, so the size is then worked out: 16 px
// gives (1152 + 48) / 96 = 12.5, cut to 12. The 48 is half the divisor and makes the division
// round to the nearest point.
int PointsFromFont(const QFont& f) {
  if (f.pointSize() > 0) return f.pointSize();
  // A pixel-sized font (the built-in 16 px one): Qt's point size at 96 dpi, so that
  // the default reads back as the same font on any screen.
  return std::max(1, (f.pixelSize() * 72 + 48) / 96);
}

}  // namespace

// The values in Loaded are applied even when LoadSettings reports failure; in that case the
// palette alone is replaced afterwards.
void LoadStartupSettings(TForm1& form) {
  const bool ok = LoadSettings(ConfigPath(), Loaded);
  SerialSettings.Port = Loaded.Port;
  SerialSettings.Baud = Loaded.Baud;
  SerialSettings.Frame = Loaded.Frame;
  // "Monospace" at 12 points is the built-in 16-pixel font.
  if (!Loaded.FontName.empty() && (Loaded.FontName != "Monospace" || Loaded.FontSize != 12)) {
    QFont f(QString::fromStdString(Loaded.FontName));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSize(std::max(1, Loaded.FontSize));
    form.ScreenFont = f;
  }
  SwapBlackWhite = Loaded.SwapBlackWhite;
  form.Term.Text.DefaultForeground = Loaded.Foreground();
  form.Term.Text.CurrentForeground = Loaded.Foreground();
  form.Term.Text.DimMode = Loaded.DimMode;
  // Clamped before the narrowing cast: 300 would otherwise wrap to 44 instead of stopping at 100.
  BellVolume.store(static_cast<std::uint8_t>(std::clamp(Loaded.BellVolume, 0, 100)));
  Palette = Loaded.Palette;
  // Needs SwapBlackWhite to be set already, as the default palette is built from it.
  if (!ok) ApplyDefaultPalette(Palette, SwapBlackWhite);
}

bool StartupFontFits(TForm1& form) {
  // The limits of the font choice hold for a font from the settings file too.
  if (form.CellWidth < MinCellWidth || form.CellHeight < 1) return false;
  const QRect work = form.screen() ? form.screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
  const int statusHeight = QFontMetrics(form.Label1->font()).height() + 4;
  // 80 columns by 24 rows plus a margin of 4 pixels: an 8 x 16 cell needs 644 pixels across and
  // 388 down, before the status line is added.
  const int needW = form.CellWidth * 80 + 4, needH = form.CellHeight * 24 + 4 + statusHeight;
  return needW <= work.width() && needH <= work.height();
}

// Without a palette file the colours from the settings stay. Run this after LoadStartupSettings,
// which would overwrite what is read here.
void LoadPaletteFile(TForm1& form) {
  const std::string path = PaletteFilePath(QCoreApplication::applicationFilePath().toStdString());
  if (!QFileInfo::exists(QString::fromStdString(path))) return;
  if (!ReadPaletteFile(path, Palette, SwapBlackWhite)) {
    ApplyDefaultPalette(Palette, SwapBlackWhite);
    form.ShowMessage(kPaletteErrorMessage, false);
  }
}

void ShutdownSequence(TForm1& form) {
  // Logging ends before anything else: a box about the settings below runs an event
  // loop in which the main tick goes on, and nothing more may reach the log then.
  LogFile.StopLog();
  RawCapture.Stop();
  Connected.store(0);
  DiagMode.store(0);
  Settings s;
  s.Port = SerialSettings.Port;
  s.Baud = SerialSettings.Baud;
  s.Frame = SerialSettings.Frame;
  s.FontName = form.ScreenFont.family().toStdString();
  s.FontSize = PointsFromFont(form.ScreenFont);
  s.ColourChoice = SwapBlackWhite ? 8 : form.Term.Text.DefaultForeground;
  s.DimMode = form.Term.Text.DimMode;
  s.BellVolume = BellVolume.load();
  s.Palette = Palette;
  s.SwapBlackWhite = SwapBlackWhite;
  const std::string path = ConfigPath();
  const SaveResult result = SaveSettings(path, s);
  if (result != SaveResult::Saved) form.ShowMessage(SaveFailureMessage(result, path), false);
  ClosePort();
}

// --- Threads -------------------------------------------------------------------------

void StartWorkerThreads() {
  // The bell thread is started first and stopped last, so the two functions must stay mirror
  // images.
  StartBellThread();
  StartSerialThread();
}

bool StopWorkerThreads() {
  const bool serialEnded = StopSerialThread();
  const bool bellEnded = StopBellThread();
  return serialEnded && bellEnded;
}

// --- Small pieces the window uses ------------------------------------------------

void SetCursorColour(TForm1& form, QColor colour) {
  const QPalette& now = form.VTcursor->palette();
  if (now.color(QPalette::Window) == colour && now.color(QPalette::WindowText) == colour) return;
  QPalette pal = now;
  pal.setColor(QPalette::Window, colour);
  pal.setColor(QPalette::WindowText, colour);  // the "_" vanishes into a solid block
  form.VTcursor->setPalette(pal);
}

QPixmap NoKeyboardPixmap() {
  QPixmap pm = QPixmap::fromImage(NoKeyboardPicture());
  pm.setMask(pm.createMaskFromColor(Qt::black));  // black is transparent
  return pm;
}

void ShowLocalText(TextLayer& text, std::string_view bytes) {
  // The cast keeps bytes above 0x7F in the range 128 to 255 where char is signed.
  for (char c : bytes) text.PutChar(static_cast<std::uint8_t>(c));
}

void SetPasteStamps(Stamp now) {
  PasteStartTime = now;
  PasteEndTime = now;
  PasteCRTime = now;
}

bool TransferRunning(const TForm1& form) {
  return form.Term.XModemLoadActive || form.Term.XModemSaveActive;
}

// --- Wiring ----------------------------------------------------------------------------

void InstallGlue(TForm1& form) {
  SetEventPump([] { QCoreApplication::processEvents(); });
  form.ResetHooksImpl = std::make_unique<AppResetHooks>();
  form.LogSink = std::make_unique<AppLogSink>();
  form.Term.SetResetHooks(form.ResetHooksImpl.get());
  form.Term.Text.SetLogSink(form.LogSink.get());
  form.Term.SetReceiveTap(&PasteEchoTap());
  form.Term.Text.SetMessageHook([&form](std::string_view text) { form.ShowMessage(FrameMessage({text}), false); });
  form.KeyContext = std::make_unique<AppKeyboard>(form);
  form.Keys = std::make_unique<KeyboardHandler>(*form.KeyContext);
  InstallMenu(form);
  LoadLinkOptions(form);
  InstallMouse(form);
  // A paste or a raw send never carries on into the next connection; a lost one may be
  // waited for.
  SetConnectionEndHook([] {
    quillet::CancelPaste();
    RawFileSend.Cancel();
    NoteConnectionEnd();
  });
  LoadOptions(form);
}

}  // namespace quillet
