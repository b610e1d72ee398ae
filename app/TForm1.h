// The main window: status line, framed terminal area with its stacked layers, the
// three timers, and the glue between Qt's events and the terminal core.
#pragma once
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <unordered_map>

#include "Clock.h"
#include "PlotData.h"
#include "ScreenWidgets.h"
#include "Terminal.h"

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
  QWidget* Bevel1;
  FrameShape* Shape1;
  TerminalPanel* Panel1;
  LayerImage* Image1;  // text layer
  LayerImage* Image2;  // graphics layer, black transparent
  QLabel* Image3;      // no-keyboard picture
  CursorLabel* VTcursor;
  QPlainTextEdit* Memo1;
  QWidget* Panel2;
  QLabel* Label9;
  QTimer *Timer1, *Timer3, *Timer4;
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
  int Panel2Tag = 0;  // ms the bell volume pop-up stays

  // Application hooks.
  bool AppActive = false;
  bool FirstActivation = true;
  bool CapsLockOn = false;
  bool ShiftHeld = false;
  std::unordered_map<int, Qt::KeyboardModifiers> PressModifiers;  // per key held down
  bool CloseAfterTransfer = false;
  bool Destroyed = false;

  void Timer1Timer();
  void Timer3Timer();
  void Timer4Timer();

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
  void MenuItem2AClick();               // LOG to file
  void MenuItem2BClick();               // STOP logging
  void MenuItem3Click();                // select/copy text
  void CloseSelectView();
  void MenuItem4A1and2Click(bool fromFile);
  void MenuItem4BClick();               // CANCEL paste
  void MenuItem5Click();                // screen font
  void MenuItem8Click();                // palette editor
  void ClearGraphicsLayer();
  void ShowBellPanel(const std::string& caption, int ms);
  void SetScreenFont(const QFont& font);
  void SetOpacity(int alpha);  // 0..255
  void ShowMessage(const std::string& framedText, bool warning);
  void RepaintLayers();
  // The live plot window (Alt+G, "plot") and the screen as a PNG (Alt+S).
  void TogglePlotWindow();
  void SaveScreenAsPng();
  // A short local line shown in place of the cursor status for a few seconds.
  void ShowStatusNote(const std::string& note);
  PlotData PlotRows;
  std::unique_ptr<PlotWindow> Plot;
  std::string StatusNote;
  Stamp StatusNoteUntil = 0;

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void FormCreate();
  void FormDestroy();
  void BuildComponents();
  void FadeOut();
 public:
  MouseHandlers MouseRouting;  // Panel1 and VTcursor hand their mouse events here
};

}  // namespace quillet
