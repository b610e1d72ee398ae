// Qt's events translated for the handlers: keys (seen before any child, as key
// preview), mouse, wheel, the popup menu, and the two slower timers.
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QMouseEvent>
#include <QWheelEvent>

#include "AppGlue.h"
#include "Diag.h"
#include "KeyEvents.h"
#include "Keyboard.h"
#include "LogWriter.h"
#include "Mouse.h"
#include "Notices.h"
#include "Paste.h"
#include "PopupMenu.h"
#include "Port.h"
#include "RawSend.h"
#include "Rings.h"
#include "SerialState.h"
#include "TForm1.h"
#include "XModem.h"
#include "FileDialogs.h"
#include "Options.h"

namespace quillet {

namespace {

// Gives the mouse handler its view of the program, read afresh at each call. The connection, paste
// and transfer tests are the same as AppKeyboard's, so a change to one belongs in the other too.
class AppMouse : public MouseContext {
 public:
  explicit AppMouse(TForm1& form) : form_(form) {}
  bool Connected() override { return quillet::Connected.load() == 2; }
  bool PasteRunning() override { return PastePos != 0; }
  bool TransferRunning() override { return quillet::TransferRunning(form_) || RawFileSend.Running(); }
  bool MemoVisible() override { return form_.Memo1->isVisible(); }
  int MouseMode() override { return form_.Term.Escape.MouseMode; }
  int CursorCol() override { return form_.Term.Text.CursorCol; }
  int CursorRow() override { return form_.Term.Text.CursorRow; }
  int CellWidth() override { return form_.CellWidth; }
  int CellHeight() override { return form_.CellHeight; }
  void Send(std::string_view bytes) override { TxPut(bytes); }
  void ShowMessage(const std::string& framedText) override { form_.ShowMessage(framedText, true); }

 private:
  TForm1& form_;
};

// The handler is built on the context, so the context is declared first: at program end the two
// are destroyed in reverse order, the handler before what it refers to.
std::unique_ptr<AppMouse> MouseCtx;
std::unique_ptr<MouseHandler> Mouse;

// position() is relative to the widget that received the event, so X and Y have to be read
// together with Sender. Fractions of a pixel are rounded away.
MouseEvent Translate(TForm1& form, QWidget* source, QMouseEvent* e) {
  MouseEvent m;
  m.Sender = source == form.Panel1 ? MouseSender::Panel1
             : source == form.VTcursor ? MouseSender::VTcursor
                                       : MouseSender::Other;
  m.SenderName = source->objectName().toStdString();
  m.Button = e->button();
  m.Shift = ShiftStateFromQt(e->modifiers());
  const QPoint p = e->position().toPoint();
  m.X = p.x();
  m.Y = p.y();
  return m;
}

// Made on the stack of Timer3Timer for a single transfer. The binary choice is fixed at
// construction and decides which kind of file dialog is shown.
class AppXModemUi : public XModemUi {
 public:
  AppXModemUi(TForm1& form, bool binary) : form_(form), binary_(binary) {}
  std::optional<std::string> ChooseLoadFile() override {
    return AskFileName(&form_, binary_ ? FileDialog::XModemLoadBinary : FileDialog::XModemLoad);
  }
  std::optional<std::string> ChooseSaveFile() override {
    return AskFileName(&form_, binary_ ? FileDialog::XModemSaveBinary : FileDialog::XModemSave);
  }
  void ShowLocalText(std::string_view s) override {
    quillet::ShowLocalText(form_.Term.Text, s);
    form_.RepaintLayers();
  }
  void ShowMessage(const std::string& framedText) override { form_.ShowMessage(framedText, false); }
  // A stop request ends a transfer as Ctrl-C does (and is never cleared by it).
  bool AbortKeyTyped() override { return form_.Keys->AbortKeyTyped || AppStopRequested.load(); }
  void ClearAbortKey() override { form_.Keys->AbortKeyTyped = false; }

 private:
  TForm1& form_;
  bool binary_;
};

}  // namespace

void InstallMouse(TForm1& form) {
  MouseCtx = std::make_unique<AppMouse>(form);
  Mouse = std::make_unique<MouseHandler>(*MouseCtx);
}

// Runs before the watched object gets the event: true ends the event here, false lets it go on.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  if (t == QEvent::ScreenChangeInternal && watched == this &&
      Term.Text.PixelRatio() != DevicePixelRatioCeiling(this)) {
    // Another screen density: the text is painted again at its device pixels.
    Term.SetTextCell(ScreenFont, CellWidth, CellHeight, DevicePixelRatioCeiling(this));
    RepaintLayers();
    return false;
  }
  if (t == QEvent::Hide && (qobject_cast<QDialog*>(watched) || qobject_cast<QMenu*>(watched))) {
    // Once the box has gone, whatever closed it has finished with the keyboard.
    QTimer::singleShot(0, this, [this] { TakeKeyboardFocusBack(); });
    return false;
  }
  if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
    auto* w = qobject_cast<QWidget*>(watched);
    // Keys of another window, such as a dialog, pass untouched, and so do keys that come before
    // InstallGlue has made the handler.
    if (!w || w->window() != this || !Keys) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    // Flipped once for each real press; the repeats of a held key would otherwise toggle it over
    // and over.
    if (ke->key() == Qt::Key_CapsLock && t == QEvent::KeyPress && !ke->isAutoRepeat()) CapsLockOn = !CapsLockOn;
    // For the Shift key itself the event type decides, because its modifiers() may still describe
    // the state before the change.
    ShiftHeld = ke->key() == Qt::Key_Shift ? t == QEvent::KeyPress : bool(ke->modifiers() & Qt::ShiftModifier);
    if (t == QEvent::KeyPress) {
      // Repeats do not overwrite the entry, so it keeps the modifiers of the first press.
      if (!ke->isAutoRepeat()) PressModifiers[ke->key()] = ke->modifiers();
      HandleKeyPress(*Keys, *ke);
    } else {
      // A hot key acts on release with the modifiers that were held when it was
      // pressed, whichever key the user lets go of first.
      Qt::KeyboardModifiers mods = ke->modifiers();
      if (auto it = PressModifiers.find(ke->key()); it != PressModifiers.end()) {
        // Example: Ctrl+Space is pressed and Ctrl let go first. The release of Space then arrives
        // without Ctrl, but the entry stored at its press puts Ctrl back, and the handler still
        // sees Ctrl+Space. Modifiers held only at release are kept as well.
        mods |= it->second;
        // A held key can produce repeat releases too. Erasing the entry at one of those would lose
        // the modifiers before the real release, since repeat presses do not store them again.
        if (!ke->isAutoRepeat()) PressModifiers.erase(it);
      }
      // A new event is built to carry the merged modifiers.
      const QKeyEvent release(QEvent::KeyRelease, ke->key(), mods, ke->text(), ke->isAutoRepeat());
      HandleKeyRelease(*Keys, release);
    }
    // The select/copy view takes its keys itself (selection, Ctrl-C); otherwise the
    // terminal has used the key.
    return !Memo1->isVisible();
  }
  // Qt sends this ahead of the key press to ask whether the key is wanted here. Once accepted, it
  // comes as an ordinary KeyPress, which the branch above handles.
  if (t == QEvent::ShortcutOverride) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->window() == this && !Memo1->isVisible()) {
      event->accept();  // no shortcut may take a key from the terminal
      return true;
    }
  }
  return false;
}

void TForm1::contextMenuEvent(QContextMenuEvent* e) { OpenPopupMenu(e->globalPos()); }

void TForm1::wheelEvent(QWheelEvent* e) {
  // While paged back the wheel moves through the scrollback instead of sending keys.
  if (!Memo1->isVisible() && Term.History.Shown()) {
    Term.History.Wheel(e->angleDelta().y());
    RepaintLayers();
    e->accept();
    return;
  }
  // Stays false if the handler does not use the wheel; the event is then marked as not accepted.
  bool handled = false;
  Mouse->FormMouseWheel(ShiftStateFromQt(e->modifiers()), e->angleDelta().y(), handled);
  e->setAccepted(handled);
}

// Connects the menu's actions with the form as context object, so the connections end with the
// form. The radio groups are set near the end from the current colour and dim mode, which must
// hold their loaded values by then.
void InstallMenu(TForm1& form) {
  form.Popup = new PopupMenu1(&form);
  PopupMenu1& m = *form.Popup;
  TForm1* f = &form;
  auto on = [f](QAction* a, auto handler) { QObject::connect(a, &QAction::triggered, f, handler); };
  on(m.MenuItem1A, [f] { f->MenuItem1AClick(true); });
  on(m.MenuItem1B, [f] { f->MenuItem1BClick(); });
  QObject::connect(m.MenuItem1C, &QAction::triggered, f, [f](bool checked) { f->MenuItem1CClick(checked); });
  on(m.MenuItem2A, [f] { f->MenuItem2AClick(); });
  on(m.MenuItem2B, [f] { f->MenuItem2BClick(); });
  on(m.MenuItem3, [f] { f->MenuItem3Click(); });
  on(m.MenuItemPlot, [f] { f->TogglePlotWindow(); });
  on(m.MenuItemPicture, [f] { f->SaveScreenAsPng(); });
  on(m.MenuItem4A1, [f] { f->MenuItem4A1and2Click(false); });
  on(m.MenuItem4A2, [f] { f->MenuItem4A1and2Click(true); });
  on(m.MenuItem4B, [f] { f->MenuItem4BClick(); });
  on(m.MenuItem4C1A, [f] { f->MenuItem4CMultiClick(false, false); });
  on(m.MenuItem4C1B, [f] { f->MenuItem4CMultiClick(false, true); });
  on(m.MenuItem4C2A, [f] { f->MenuItem4CMultiClick(true, false); });
  on(m.MenuItem4C2B, [f] { f->MenuItem4CMultiClick(true, true); });
  on(m.MenuItem4C3, [f] { f->MenuItem4C3Click(); });
  on(m.MenuItem4D, [f] { f->MenuItem4DClick(); });
  on(m.MenuItem5, [f] { f->MenuItem5Click(); });
  on(m.MenuItem8, [f] { f->MenuItem8Click(); });
  on(m.MenuItem11, [f] { f->close(); });
  auto frame = [f](Colour c) { f->Shape1->SetPenColour(QColor::fromRgb(ToQRgb(c))); };
  for (QAction* a : m.FontColourGroup->actions())
    on(a, [f, a, frame] {
      MenuItem6MultiClick(f->Popup->FontColourOf(a), f->Term.Text.DefaultForeground,
                          f->Term.Text.CurrentForeground, frame);
    });
  for (QAction* a : m.DimModeGroup->actions())
    on(a, [f, a] { MenuItem7MultiClick(f->Popup->DimModeOf(a), f->Term.Text.DimMode); });
  for (QAction* a : m.DiagModeGroup->actions())
    on(a, [f, a] {
      // A negative answer leaves the mode as it is.
      const int d = f->Popup->DiagModeOf(a);
      if (d >= 0) DiagMode.store(d);
    });
  for (QAction* a : {m.MenuItem9A, m.MenuItem9B, m.MenuItem9C, m.MenuItem9D, m.MenuItem9E})
    on(a, [f, a] {
      // Cases 0 to 3 make the same calls as AppKeyboard's ClearGraphics, ClearText,
      // DiscardReceived and ResetTerminal, so keys and menu stay alike only if both are changed
      // together.
      switch (f->Popup->ClearResetOf(a)) {
        case 0: f->ClearGraphicsLayer(); break;
        case 1: f->Term.Text.ClearArea(1, 1, 80, 24); break;
        case 2: RxDiscard(); break;
        case 3: f->Term.TerminalReset(false); break;
        case 4: f->ClearHistory(); break;
        default: break;
      }
    });
  on(m.MenuItem10D, [f] { f->SetHexView(!f->Term.Hex.On()); });
  on(m.MenuItem2C2, [f] { f->ToggleRawCapture(); });
  // The options of the options file, saved as soon as one changes.
  auto option = [f](QAction* a, auto apply) {
    // The new value is applied before SaveOptions runs, so the file gets the new state and not the
    // old one. triggered() comes from the user's choice and not from setChecked(), so setting a
    // check mark from code does not save anything.
    QObject::connect(a, &QAction::triggered, f, [f, a, apply] {
      apply(a->isChecked());
      SaveOptions(*f);
    });
  };
  option(m.MenuItem2C1, [](bool checked) { LogFile.Timestamps = checked; });
  option(m.MenuItem13A, [f](bool checked) { f->Term.Text.LfAlsoReturns = checked; });
  option(m.MenuItem13G, [f](bool checked) { f->Keys->Line.LocalEcho = checked; });
  for (QAction* a : m.EnterGroup->actions())
    option(a, [f, a](bool) { f->Keys->Line.Enter = static_cast<EnterSends>(f->Popup->EnterOf(a)); });
  for (QAction* a : m.BackspaceGroup->actions())
    option(a, [f, a](bool) { f->Keys->Line.BackspaceSendsDel = f->Popup->BackspaceOf(a) == 1; });
  // The settings file restores the two radio groups.
  m.CheckFontColour(SwapBlackWhite ? 8 : form.Term.Text.DefaultForeground);
  m.CheckDimMode(form.Term.Text.DimMode);

  // These lambdas look up Mouse when an event arrives, not now: InstallGlue calls InstallMouse
  // only after this function, so the handler does not exist yet.
  form.MouseRouting.Down = [f](QWidget* src, QMouseEvent* e) {
    Mouse->Panel1MouseDown(Translate(*f, src, e));
  };
  form.MouseRouting.Up = [f](QWidget* src, QMouseEvent* e) {
    Mouse->Panel1MouseUp(Translate(*f, src, e));
  };
  form.MouseRouting.Move = [f](QWidget* src, QMouseEvent* e) { Mouse->Panel1MouseMove(Translate(*f, src, e)); };
}

// A tick does one of two jobs: it runs a requested transfer to its end inside this call, or it
// moves a paste on by one step.
void TForm1::Timer3Timer() {
  if (Term.XModemStartRequest) {
    Timer3->stop();  // no paste step and no second transfer inside this one
    const XModemMode mode = ManualXModem;
    // Copied and reset before the run, so a mode chosen by hand serves one transfer and the next
    // starts from the defaults.
    ManualXModem = {};
    AppXModemUi ui(*this, mode.binary);
    RunXModemTransfer(Term.XModemStartRequest, Term.XModemLoadActive, Term.XModemSaveActive, ui, mode);
    RepaintLayers();
    // A wish to close that came up during the transfer is carried out now. Timer3 is not started
    // again on this path.
    if (CloseAfterTransfer || AppStopRequested.load()) {
      close();
      return;
    }
    Timer3->start();
    return;
  }
  const int interval = PasteStep(Timer3->interval());
  // Set only on a change, because setInterval() on a running timer begins its wait anew.
  if (interval != Timer3->interval()) Timer3->setInterval(interval);
}

void TForm1::Timer4Timer() {
  // The reconnect watch first: a loss it waits for shows no box.
  HandleLinkEvent(ReconnectStep(!TransferRunning(*this)));
  NoticeTimerStep([this](const std::string& text) { ShowMessage(text, true); });
}

}  // namespace quillet
