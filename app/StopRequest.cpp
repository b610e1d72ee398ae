// One stop request for every way the program is asked to end (the window's close,
// "exit", SIGTERM/SIGINT): the shared flag is set, the paste ends, open dialogs are
// cancelled, transfers see the flag as they see Ctrl-C, and the window closes once the
// loops nested inside handlers have returned.
#include <QApplication>
#include <QCloseEvent>
#include <QThread>

#include "AppGlue.h"
#include "Keyboard.h"
#include "ModalDialogs.h"
#include "Paste.h"
#include "SerialState.h"
#include "StopSignals.h"
#include "TForm1.h"

namespace quillet {

bool TForm1::InsideNestedLoop() const {
  return TransferRunning(*this) || QApplication::activeModalWidget() != nullptr ||
         QThread::currentThread()->loopLevel() > TopLoopLevel;
}

bool TForm1::BeginStop() {
  AppStopRequested.store(true);
  CancelPaste();
  if (TransferRunning(*this)) CloseAfterTransfer = true;
  CancelModalDialogs();
  if (!StopSweep->isActive()) StopSweep->start();
  return !InsideNestedLoop();
}

void TForm1::StopSweepStep() {
  // The shutdown's own boxes (a settings file that cannot be written) are shown to a
  // user who closed the window; after a signal nobody may be there to answer them.
  if (!Destroyed || StopBySignal.load()) CancelModalDialogs();
  if (!Destroyed && !InsideNestedLoop()) close();
}

void TForm1::closeEvent(QCloseEvent* e) {
  if (!Destroyed && !BeginStop()) {
    e->ignore();  // StopSweep closes the window when the nested loops are gone
    return;
  }
  FormDestroy();
  e->accept();
}

}  // namespace quillet
