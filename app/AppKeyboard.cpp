/*
 * Answers the key handler's questions and carries out its requests by going straight to the port,
 * the rings, the terminal, the bell and the window. Nothing is cached here: a query reads the
 * shared flags and atomics afresh, so its answer holds only for the moment of the call. Several
 * overrides bear the name of the function or global they use, and there the quillet:: prefix
 * reaches the outer one; without it the name would find the member itself.
 */
#include "AppKeyboard.h"

#include <QCursor>
#include <QInputDialog>
#include <unistd.h>

#include "AppGlue.h"
#include "BellState.h"
#include "ConnectAction.h"
#include "DisplayState.h"
#include "LogWriter.h"
#include "Notices.h"
#include "Paste.h"
#include "Port.h"
#include "PopupMenu.h"
#include "RawSend.h"
#include "Rings.h"
#include "SerialState.h"
#include "TForm1.h"

namespace quillet {

std::int64_t AppKeyboard::Now() { return NowMs(); }
// Only the value 2 counts as connected, the same test AppReplies::Reply makes before it sends.
bool AppKeyboard::Connected() { return quillet::Connected.load() == 2; }
bool AppKeyboard::PasteRunning() { return PastePos != 0; }
// The terminal's flags cover an XMODEM load or save; a raw file send keeps its own state, so it is
// asked separately.
bool AppKeyboard::TransferRunning() { return quillet::TransferRunning(form_) || RawFileSend.Running(); }
bool AppKeyboard::MemoVisible() { return form_.Memo1->isVisible(); }
bool AppKeyboard::DisplayPaused() { return quillet::DisplayPaused.load(); }
int AppKeyboard::BellVolume() { return quillet::BellVolume.load(); }

// The stamps are loaded one after another, so they need not belong to one instant if traffic goes
// on meanwhile.
StatusFacts AppKeyboard::StatusReportFacts() {
  StatusFacts f;
  f.FontName = form_.ScreenFont.family().toStdString();
  f.CellWidth = form_.CellWidth;
  f.CellHeight = form_.CellHeight;
  f.Connected = Connected();
  f.ConnectTime = quillet::ConnectTime.load();
  f.LastRxTime = quillet::LastRxTime.load();
  f.LastTxTime = quillet::LastTxTime.load();
  f.PasteStartTime = PasteStartTime;
  f.PasteEndTime = PasteEndTime;
  // PortFd is read once, so the test and the ttyname_r call use the same number even if the global
  // changes in between. TtyName keeps its default when the number is negative or when ttyname_r
  // fails, as it does for a descriptor that is no terminal.
  const int fd = PortFd.load();
  if (fd >= 0) {
    char name[256];
    if (ttyname_r(fd, name, sizeof name) == 0) f.TtyName = name;
  }
  return f;
}

void AppKeyboard::Send(std::string_view bytes) { TxPut(bytes); }

void AppKeyboard::Echo(std::string_view bytes) { ShowLocalText(form_.Term.Text, bytes); }

void AppKeyboard::SetLastRxTxTime(std::int64_t now) {
  quillet::LastRxTime.store(now);
  quillet::LastTxTime.store(now);
}

void AppKeyboard::CloseSelectView() { form_.CloseSelectView(); }
void AppKeyboard::SetDisplayPaused(bool paused) { quillet::DisplayPaused.store(paused); }
void AppKeyboard::ArmXModemWatch(int ms) { form_.Term.XModemArmMs = ms; }

// The key handler asks for these only while the port is open.
void AppKeyboard::SetModemLine(int mask, bool on) { SetModemBits(mask, on); }
void AppKeyboard::SendBreak() { quillet::SendBreak(); }

void AppKeyboard::DiscardReceived() { RxDiscard(); }
void AppKeyboard::ClearGraphics() { form_.ClearGraphicsLayer(); }
// Columns and rows count from 1, so these corners span the whole 80 by 24 screen.
void AppKeyboard::ClearText() { form_.Term.Text.ClearArea(1, 1, 80, 24); }
void AppKeyboard::ToggleLogging() { LogFile.ToggleLogAppend(); }
void AppKeyboard::ToggleHexView() { form_.SetHexView(!form_.Term.Hex.On()); }

void AppKeyboard::MoveHistory(HistoryMove move) {
  HistoryView& v = form_.Term.History;
  // Noted before the move, because a move can end the view: the layers must then be painted once
  // more to bring the live screen back. The repaint is saved only when the history was hidden both
  // before and after.
  const bool was = v.Shown();
  switch (move) {
    case HistoryMove::PageUp: v.PageUp(); break;
    case HistoryMove::PageDown: v.PageDown(); break;
    case HistoryMove::Oldest: v.Oldest(); break;
    case HistoryMove::Live: v.Live(); break;
  }
  if (was || v.Shown()) form_.RepaintLayers();
}

void AppKeyboard::OpenPopupMenuAtPointer() { form_.OpenPopupMenu(QCursor::pos()); }
void AppKeyboard::PasteFromClipboard() { form_.MenuItem4A1and2Click(false); }
void AppKeyboard::TogglePlot() { form_.TogglePlotWindow(); }
void AppKeyboard::SaveScreenPicture() { form_.SaveScreenAsPng(); }
void AppKeyboard::ResetTerminal() { form_.Term.TerminalReset(false); }

void AppKeyboard::ToggleCursorVisible() {
  form_.Term.Text.CursorVisible = !form_.Term.Text.CursorVisible;
  form_.Term.Text.CursorMoved = true;
}

void AppKeyboard::EndPaste() { CancelPaste(); }
void AppKeyboard::SetBellVolume(int volume) {
  // Clamped while still an int: the cast alone would wrap, turning 260 into 4 and -5 into 251,
  // where the clamp gives 100 and 0.
  quillet::BellVolume.store(static_cast<std::uint8_t>(std::clamp(volume, 0, 100)));
}
void AppKeyboard::SetBellCount(int count) { BellCount.store(static_cast<std::uint8_t>(count)); }

void AppKeyboard::ShowBellVolumePanel(const std::string& caption, int ms) {
  form_.ShowBellPanel(caption, ms);
}

void AppKeyboard::ClosePort() { quillet::ClosePort(); }
void AppKeyboard::ConnectAction() {
  form_.MenuItem1AClick(false);
}

bool AppKeyboard::ToggleDoubleBuffering() {
  form_.DoubleBuffered = !form_.DoubleBuffered;
  return form_.DoubleBuffered;
}

void AppKeyboard::ShowMessage(const std::string& framedText) { form_.ShowMessage(framedText, false); }
void AppKeyboard::SetDialogOpen(bool open) { DialogOpen = open; }

std::optional<std::string> AppKeyboard::InputBox(const std::string& caption, const std::string& prompt) {
  bool ok = false;
  // getText runs its own event loop, so timers go on firing while this call waits. Text passes
  // through Latin-1 both ways, one byte to a character.
  const QString text = QInputDialog::getText(&form_, QString::fromLatin1(caption.c_str()),
                                             QString::fromLatin1(prompt.c_str()), QLineEdit::Normal,
                                             QString(), &ok);
  if (!ok) return std::nullopt;
  return text.toLatin1().toStdString();
}

void AppKeyboard::RaiseNotice(int code) {
  // Codes 12 and 13 carry the log file's name.
  quillet::RaiseNotice(code, (code == 12 || code == 13) ? LogFile.FileName() : std::string());
}

}  // namespace quillet
