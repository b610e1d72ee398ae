// What the XModem tests put around a transfer: a recording XModemUi, the event pump
// the waits call, and the wire from the rings to a device (a pty and a pump thread).
#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Port.h"
#include "PtyTools.h"
#include "Rings.h"
#include "SerialState.h"
#include "SerialThread.h"
#include "XModem.h"

namespace quillet::testing {

class RecordingUi : public XModemUi {
 public:
  std::optional<std::string> loadFile;
  std::optional<std::string> saveFile;
  int loadDialogs = 0;
  int saveDialogs = 0;
  std::string shown;                  // all progress text, in order
  std::vector<std::string> messages;  // message boxes
  std::atomic<bool> abort{false};

  std::optional<std::string> ChooseLoadFile() override {
    ++loadDialogs;
    return loadFile;
  }
  std::optional<std::string> ChooseSaveFile() override {
    ++saveDialogs;
    return saveFile;
  }
  void ShowLocalText(std::string_view s) override { shown += s; }
  void ShowMessage(const std::string& framedText) override { messages.push_back(framedText); }
  bool AbortKeyTyped() override { return abort.load(); }
  void ClearAbortKey() override { abort = false; }
};

// The application's pump processes window events; here it only yields the processor.
inline void TestEventPump() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }

// The terminal's end of a serial line: rings emptied, pump installed, bytes moving
// between the rings and the slave of a pty.  The device works on `pty.master`.
// Either the program's own serial thread with the port opened by OpenPort (its 20 ms
// turns make long transfers slow), or a quick stand-in thread (which marks the port
// open, as OpenPort would, since a transfer ends when the connection is lost).
enum class WireThread { StandIn, SerialThread };

struct TerminalWire {
  explicit TerminalWire(WireThread how = WireThread::StandIn) : how_(how) {
    RxDiscard();
    TxQueue.read.store(TxQueue.write.load());
    SetEventPump(&TestEventPump);
    if (how_ == WireThread::SerialThread) {
      StartSerialThread();
      OpenPort(::ttyname(pty.slave), 115200, 8, 0, 1);
    } else {
      pump = std::make_unique<RingPump>(pty.slave);
      Connected.store(2);
    }
  }
  ~TerminalWire() {
    if (how_ == WireThread::SerialThread) {
      ClosePort();
      StopSerialThread();
    }
    pump.reset();
    Connected.store(0);
    AppStopRequested.store(false);
    SetEventPump(nullptr);
  }
  bool Online() const { return how_ == WireThread::StandIn || Connected.load() == 2; }

  PtyPair pty;
  std::unique_ptr<RingPump> pump;

 private:
  WireThread how_;
};

}  // namespace quillet::testing
