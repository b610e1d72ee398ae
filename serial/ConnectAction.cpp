#include "ConnectAction.h"

#include "Clock.h"
#include "Notices.h"
#include "Port.h"
#include "SerialState.h"

namespace quillet {

namespace {
constexpr int StuckLimitMs = 300;

void ResetSerialSettings() { SerialSettings = SerialSettingsRecord{}; }

// What a failed quick reconnect tried: the dialog that follows is preset to it, so that
// a reflexive Enter does not connect to whatever port happens to be listed first.
SerialSettingsRecord FailedQuick;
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

  const bool quick = !fromMenu && !DialogPort.empty();
  if (quick) {
    // A failed quick reconnect leads to the dialog next time; a good one rewrites them.
    ResetSerialSettings();
    FailedQuick = {DialogPort, DialogBaud, DialogFrame};
  } else {
    if (!FailedQuick.Port.empty() && DialogPort.empty()) {
      DialogPort = FailedQuick.Port;
      DialogBaud = FailedQuick.Baud;
      DialogFrame = FailedQuick.Frame;
    }
    if (!runDialog || !runDialog()) return;
    FailedQuick = SerialSettingsRecord{};
  }

  const FrameParts f = ParseFrame(DialogFrame);
  OpenPort(DialogPort, DialogBaud, f.DataBits, f.Parity, f.StopBits);
  if (quick && Connected.load() == 2) FailedQuick = SerialSettingsRecord{};
}

}  // namespace quillet
