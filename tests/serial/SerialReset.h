// Puts the serial link's shared state back to its start-up values between tests.
#pragma once
#include <array>
#include <string>

#include "Notices.h"
#include "Port.h"
#include "PortHandover.h"
#include "Rings.h"
#include "SerialState.h"
#include "SerialThread.h"

namespace quillet::test {

// Closes the port and stops the serial thread before it resets the ring indexes and counters, so
// the thread cannot move them meanwhile. OrphanFd is swapped for -1 before closing, so one
// descriptor is closed once. The last TakeNotice discards a pending notice.
inline void ResetSerialLink() {
  ClosePort();
  StopSerialThread();
  if (int o = OrphanFd.exchange(-1); o >= 0) ::close(o);
  ThreadCallFd.store(-1);
  RxRing.read.store(0);
  RxRing.write.store(0);
  TxQueue.read.store(0);
  TxQueue.write.store(0);
  RxDroppedBytes.store(0);
  SerialSettings = SerialSettingsRecord{};
  SerialPause.store(false);
  SerialSyncCount.store(0);
  SerialBusyStep.store(0);
  PasteLineCRs.store(0);
  DisplayPaused.store(false);
  int code = 0;
  std::string text;
  std::array<int, 4> args{};
  TakeNotice(code, text, args);
}

}  // namespace quillet::test
