// The popup menu's commands and the dialogs behind them.
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

#include "AppGlue.h"
#include "ConnectAction.h"
#include "ConnectDialog.h"
#include "DisplayState.h"
#include "FileDialogs.h"
#include "Keyboard.h"
#include "LogWriter.h"
#include "Notices.h"
#include "PaletteEditor.h"
#include "Keyboard.h"
#include "Paste.h"
#include "RawCapture.h"
#include "PopupMenu.h"
#include "Port.h"
#include "RawSend.h"
#include "Reconnect.h"
#include "Rings.h"
#include "ScreenFont.h"
#include "ScreenSnapshot.h"
#include "SerialState.h"
#include "TForm1.h"
#include "TextFile.h"

namespace quillet {

void TForm1::PopupMenu1Popup() {
  Popup->PopupMenu1Popup({Connected.load() == 2, LogFile.LoggingOn(), PastePos != 0,
                          TransferRunning(*this) || RawFileSend.Running(), RawFileSend.Running(),
                          ReconnectWaiting(), RawCapture.On(), Term.Hex.On()});
}

void TForm1::OpenPopupMenu(QPoint globalPos) {
  if (Memo1->isVisible()) return;  // the view has its own menu while it shows
  PopupMenu1Popup();
  Popup->popup(globalPos);
}

void TForm1::MenuItem1AClick(bool fromMenu) {
  // While the link waits: Ctrl+Space stops the wait; CONNECT stops it and opens the
  // dialog preset to the port waited for (SerialSettings still holds it).
  if (ReconnectWaiting()) {
    StopReconnectWait();
    if (!fromMenu) return;
  }
  ConnectAction(fromMenu, [this] { return RunConnectDialog(this); });
}

void TForm1::MenuItem1BClick() {
  StopReconnectWait();
  if (Connected.load() == 2) ClosePort();
}

void TForm1::MenuItem2AClick() {
  const std::optional<std::string> name = AskFileName(this, FileDialog::SaveLog);
  // A cancelled dialog leaves a log that is already running alone.
  if (name) LogFile.StartLog(*name);
}

void TForm1::MenuItem2BClick() { LogFile.StopLog(); }

void TForm1::MenuItem3Click() {
  Memo1->resize(80 * CellWidth, 24 * CellHeight);
  QPalette pal = Memo1->palette();
  pal.setColor(QPalette::Text, Qt::black);
  pal.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
  Memo1->setPalette(pal);
  // The scrollback above the 24 screen rows; the view opens at the end of its text.
  const std::string text = SnapshotText(Term.Text.Scrollback, [this](int row) { return Term.Text.ScreenRow(row); });
  Memo1->ShowLines(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())), RegularStyle(ScreenFont),
                   CellWidth, CellHeight);
  Memo1->setEnabled(true);
  Memo1->show();
  Memo1->raise();
  Memo1->setFocus();
}

void TForm1::CloseSelectView() {
  Memo1->clear();
  Memo1->setEnabled(false);
  Memo1->hide();
  Memo1->resize(94, 90);
  // The focus goes back to the form; with the view hidden, eventFilter gives the keys to the
  // terminal again.
  setFocus();
}

void TForm1::MenuItem4A1and2Click(bool fromFile) {
  if (PastePos != 0) return;
  std::string text;
  if (!fromFile) {
    // The text's UTF-8 bytes, as a file holding the same text gives them.
    if (const QClipboard* cb = QGuiApplication::clipboard()) text = cb->text().toUtf8().toStdString();
  } else if (const std::optional<std::string> name = AskFileName(this, FileDialog::OpenPaste)) {
    if (!ReadTextLines(*name, text)) text.clear();
  }
  StartPaste(std::move(text), EnterBytes(Keys->Line.Enter));
}

void TForm1::MenuItem4BClick() { CancelPaste(); }

// XModem without the device's announcement: Timer3 starts it as it starts an
// announced one, and the drain keeps off RxRing from now on.
void TForm1::MenuItem4CMultiClick(bool load, bool binary) {
  if (Connected.load() != 2 || PastePos != 0 || TransferRunning(*this) || RawFileSend.Running()) return;
  ManualXModem = {.manual = true, .binary = binary};
  (load ? Term.XModemLoadActive : Term.XModemSaveActive) = true;
  Term.XModemStartRequest = true;
}

void TForm1::MenuItem4C3Click() {
  if (Connected.load() != 2 || PastePos != 0 || TransferRunning(*this) || RawFileSend.Running()) return;
  const std::optional<std::string> name = AskFileName(this, FileDialog::SendRaw);
  if (!name) return;
  std::string bytes;
  if (!ReadWholeFile(*name, bytes)) {
    ShowMessage(FrameMessage({"Exception reading from file " + *name}), false);
    return;
  }
  Keys->AbortKeyTyped = false;  // Ctrl-C from now on cancels the send
  RawFileSend.Start(std::move(bytes));
}

void TForm1::MenuItem4DClick() { RawFileSend.Cancel(); }

void TForm1::ClearGraphicsLayer() {
  Term.Graphics.ClearRect(0, 0, Term.Graphics.GraphicsWidth(), Term.Graphics.GraphicsHeight());
  Term.Graphics.HideGraphics();
}

void TForm1::ClearHistory() {
  Term.Text.Scrollback.Clear();
  RepaintLayers();  // back to the live screen if it was paged back
}

void TForm1::ToggleRawCapture() {
  if (RawCapture.On()) {
    RawCapture.Stop();
  } else if (const std::optional<std::string> name = AskFileName(this, FileDialog::SaveCapture)) {
    RawCapture.Start(*name);
  }
}

void TForm1::MenuItem8Click() {
  quillet::MenuItem8Click(this, [this](Colour c) { Shape1->SetPenColour(QColor::fromRgb(ToQRgb(c))); });
}

void TForm1::MenuItem5Click() {
  const std::optional<QFont> chosen = FontDialogAnswer ? FontDialogAnswer() : AskScreenFont(this, ScreenFont);
  if (!chosen) return;
  const QFont previous = ScreenFont;
  VTcursor->hide();
  VTcursor->move(0, 0);
  SetScreenFont(RegularStyle(*chosen));
  const CellSize cell{CellWidth, CellHeight};
  std::array<int, 4> args{};
  const QRect work = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
  const QPoint origin = mapFromGlobal(frameGeometry().topLeft());
  const int code = CheckScreenFont(cell, size(), Image1->size(), QPoint(-origin.x(), -origin.y()),
                                   work.size(), args);
  if (code != ScreenFontFits) {
    RaiseNotice(code, {}, args);
    SetScreenFont(previous);
    return;
  }
  // Stop the timers while the layers change size; give each its state back after.
  const bool t1 = Timer1->isActive(), t3 = Timer3->isActive(), t4 = Timer4->isActive();
  Timer1->stop();
  Timer3->stop();
  Timer4->stop();
  const QSize frameMargins = frameGeometry().size() - size();
  LayOutTerminalArea();
  // The larger window stays inside the work area (its frame included).
  const QRect frame(frameGeometry().topLeft(), size() + frameMargins);
  if (const QPoint inside = PlaceInsideWorkArea(frame, work); inside != frame.topLeft()) move(inside);
  if (t1) Timer1->start();
  if (t3) Timer3->start();
  if (t4) Timer4->start();
  Term.TerminalReset(true);
  RepaintLayers();
}

void TForm1::ShowBellPanel(const std::string& caption, int ms) {
  // A label breaks lines at a line feed, so the carriage returns in the caption are turned into
  // those.
  Label9->setText(QString::fromLatin1(caption.c_str()).replace(QLatin1Char('\r'), QLatin1Char('\n')));
  Label9->adjustSize();
  // The panel takes the label's adjusted size before it is centred: 200 pixels wide in a 600-pixel
  // area puts it at x = 200.
  Panel2->resize(Label9->size());
  Panel2->move((Panel1->width() - Panel2->width()) / 2, (Panel1->height() - Panel2->height()) / 2);
  Panel2->show();
  Panel2->raise();
  // The main tick counts this down by 15 and hides the panel when it reaches 0, so 1000 lasts 67
  // passes. A new call starts the count again, and ms must be above 0 for the panel to go away by
  // itself.
  Panel2Tag = ms;
}

}  // namespace quillet
