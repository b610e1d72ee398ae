// The main window: status line, framed terminal area with its stacked layers, the
// three timers, and the glue between Qt's events and the terminal core.
#pragma once
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QSocketNotifier>
#include <QWidget>
#include <memory>
#include <unordered_map>

#include "Clock.h"
#include "PlotData.h"
#include "Reconnect.h"
#include "ScreenWidgets.h"
#include "SelectCopyView.h"
#include "Terminal.h"
#include "XModem.h"

namespace quillet {

class AppReplies;
class AppResetHooks;
class AppLogSink;
class AppKeyboard;
class KeyboardHandler;
class PopupMenu1;
class PlotWindow;

class TForm1 : public QWidget {
 public:
  TForm1();
  ~TForm1() override;

  // Components, with their form names.
  QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8;
  QLabel* Label11;  // "history -N" in Label8's place while the scrollback is shown
  QWidget* Bevel1;
  FrameShape* Shape1;
  TerminalPanel* Panel1;
  LayerImage* Image1;  // text layer
  LayerImage* Image2;  // graphics layer, black transparent
  QLabel* Image3;      // no-keyboard picture
  CursorLabel* VTcursor;
  SelectCopyView* Memo1;
  QWidget* Panel2;
  QLabel* Label9;
  QLabel* Label10;  // "waiting for PORT" while the link waits for its device
  QTimer *Timer1, *Timer3, *Timer4;
  QTimer* Timer5;   // the reconnect watch, every 100 ms
  PopupMenu1* Popup = nullptr;

  std::unique_ptr<AppReplies> Replies;
  Terminal Term;
  std::unique_ptr<AppResetHooks> ResetHooksImpl;
  std::unique_ptr<AppLogSink> LogSink;
  std::unique_ptr<AppKeyboard> KeyContext;
  std::unique_ptr<KeyboardHandler> Keys;
  bool DoubleBuffered = true;
  QFont ScreenFont;  // VTcursor's font
  int CellWidth = 8, CellHeight = 16;

  // Main tick state.
  bool TickToggle = false;
  bool FadeInActive = true;
  int FadeInDelay = -90;
  int Opacity = 0;
  int LastBlinkPhase = 0;
  int ShownConnected = -1;
  std::string ShownPortTitle;
  // The application's own title ("offline" or port:rate); Qt would append a display
  // name to every window caption, so it is kept here.
  QString ApplicationTitle;
  bool ShownBusyPointer = false;
  bool ShowingHistory = false;  // Image1 shows the scrollback view's picture
  int Panel2Tag = 0;  // ms the bell volume pop-up stays
  int FrameFlashLeft = 0;  // ms the visual bell keeps the frame flashed

  // Application hooks.
  bool AppActive = false;
  bool FirstActivation = true;
  bool CapsLockOn = false;
  bool ShiftHeld = false;
  std::unordered_map<int, Qt::KeyboardModifiers> PressModifiers;  // per key held down
  bool CloseAfterTransfer = false;
  XModemMode ManualXModem;  // how the pending transfer starts (manual: from the menu)
  bool Destroyed = false;
  // Stop request: every 20 ms cancels modal dialogs and retries the close until the
  // nested loops have unwound.  TopLoopLevel is the event-loop depth the window runs in.
  QTimer* StopSweep = nullptr;
  int TopLoopLevel = 1;
  // Early drains (EarlyDrain.cpp).
  QTimer* EarlyDrainTimer = nullptr;
  QSocketNotifier* ReceivedBytesNotifier = nullptr;  // off while a stream keeps the tick busy
  Stamp LastDrainTime = 0;
  std::size_t LastDrainBytes = 0;
  Stamp LastShownTime = 0;  // of the last picture shown after a drain
  bool Flooding = false;    // the last two drains took 2 KB or more each
  Stamp CursorFiguresTime = 0;  // when the status line's cursor figures last changed
  Stamp UsageShownTime = 0;     // and its ring usage

  void Timer1Timer();
  void Timer3Timer();
  void Timer4Timer();
  void Timer5Timer();

  // The port of the command line: saved as the last port now, opened (or waited for)
  // at the first activation.
  void SetStartPort(const std::string& port, int baud, const std::string& frame);
  void ConnectAtStart();
  void HandleLinkEvent(LinkEvent event);
  void ShowLinkWait();  // the main tick's status field of the wait
  std::string StartPort;
  std::string ShownWaitPort;  // the port Label10 was last worked out for

  void ApplicationPropertiesActivate();
  void ApplicationPropertiesDeactivate();
  void ApplicationPropertiesIdle();

  // Layout after a cell size change: frame, layers, Image3, fixed window size.
  void LayOutTerminalArea();
  // Menu commands and the other user actions behind them.
  void PopupMenu1Popup();
  void OpenPopupMenu(QPoint globalPos);
  void MenuItem1AClick(bool fromMenu);  // CONNECT
  void MenuItem1BClick();               // DISCONNECT
  void MenuItem1CClick(bool on);        // auto-reconnect
  void MenuItem2AClick();               // LOG to file
  void MenuItem2BClick();               // STOP logging
  void MenuItem3Click();                // select/copy text
  void CloseSelectView();
  void MenuItem4A1and2Click(bool fromFile);
  void MenuItem4BClick();               // CANCEL paste
  void MenuItem4CMultiClick(bool load, bool binary);  // transfer: XModem by hand
  void MenuItem4C3Click();              // send raw file
  void MenuItem4DClick();               // CANCEL raw send
  void MenuItem5Click();                // screen font
  void MenuItem8Click();                // palette editor
  void ClearGraphicsLayer();
  void ClearHistory();
  // The hex view (Alt+H, the diagnostics menu): the graphics layer hides meanwhile.
  void SetHexView(bool on);
  // "raw capture": asks for the file and starts, or stops a running capture.
  void ToggleRawCapture();
  void ShowBellPanel(const std::string& caption, int ms);
  void SetScreenFont(const QFont& font);
  void SetOpacity(int alpha);  // 0..255
  void ShowMessage(const std::string& framedText, bool warning);
  void RepaintLayers();
  void ShowTextOrHistory();  // what Image1 shows
  void UpdateRows(const std::bitset<TextLayer::Rows>& rows);  // of Image1
  // The live plot window (Alt+G, "plot") and the screen as a PNG (Alt+S).
  void TogglePlotWindow();
  void SaveScreenAsPng();
  // A short local line shown in place of the cursor status for a few seconds.
  void ShowStatusNote(const std::string& note);
  PlotData PlotRows;
  std::unique_ptr<PlotWindow> Plot;
  std::string StatusNote;
  Stamp StatusNoteUntil = 0;
  bool GraphicsShown();  // the graphics layer shows: not while paged back or in the hex view
  // The drain and the repaint of the main tick, also run early when bytes arrive.
  void DrainAndShow(Stamp drainStart);
  void ReceivedBytesArrived();
  // After a box, dialog or menu closed: the main window takes the keyboard back itself
  // (without a window manager nobody else gives it back).
  void TakeKeyboardFocusBack();

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void FormCreate();
  void FormDestroy();
  void BuildComponents();
  void WatchReceivedBytes();
  void FadeOut();
  // The close asked for: the shared stop flag, the paste and the dialogs.  True when the
  // window can go at once; false while a nested loop still has to unwind.
  bool BeginStop();
  void StopSweepStep();
  bool InsideNestedLoop() const;
 public:
  MouseHandlers MouseRouting;  // Panel1 and VTcursor hand their mouse events here
};

}  // namespace quillet
