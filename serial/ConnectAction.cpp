/*
 * Turns a connect request into an OpenPort call, with values from the saved settings or from the
 * dialog that edits them. A stuck serial thread ends the request with notice 11 before any setting
 * is touched.
 */
#include "ConnectAction.h"

#include "Clock.h"
#include "Notices.h"
#include "Port.h"
#include "SerialState.h"

namespace quillet {

namespace {
constexpr int StuckLimitMs = 300;

void ResetSerialSettings() { SerialSettings = SerialSettingsRecord{}; }
}  // namespace

bool SerialThreadStuck() { return ElapsedMs(SerialCycleTime.load()) > StuckLimitMs; }

void ConnectAction(bool fromMenu, const std::function<bool()>& runDialog) {
  const int busyStep = SerialBusyStep.load();
  if (SerialThreadStuck()) {
    RaiseNotice(11, {}, {busyStep, SerialInRead.load() ? 1 : 0, SerialInWrite.load() ? 1 : 0, 0});
    return;
  }

  if (!SerialSettings.Port.empty() && SerialSettings.Baud != 0) {
    DialogPort = SerialSettings.Port;
    DialogBaud = SerialSettings.Baud;
    DialogFrame = SerialSettings.Frame;
  } else {
    DialogPort.clear();
    DialogBaud = 0;
    DialogFrame = "8-N-1";
    ResetSerialSettings();
  }

  if (!fromMenu && !DialogPort.empty()) {
    // A failed quick reconnect leads to the dialog next time; a good one rewrites them.
    ResetSerialSettings();
  } else {
    // Cancelling returns before OpenPort, so a connection that is already open stays open.
    if (!runDialog || !runDialog()) return;
  }

  const FrameParts f = ParseFrame(DialogFrame);
  // OpenPort fills SerialSettings again only after a verified open.
  OpenPort(DialogPort, DialogBaud, f.DataBits, f.Parity, f.StopBits);
}

}  // namespace quillet
