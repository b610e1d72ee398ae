#include "XModem.h"

#include <span>

#include "Clock.h"
#include "PrepareText.h"
#include "Rings.h"
#include "SerialState.h"
#include "TextFile.h"
#include "XModemReceiver.h"
#include "XModemSender.h"

namespace quillet {

namespace {

constexpr std::int64_t kReplyTimeout = 3000;      // the device's ACK to our CAN
constexpr std::int64_t kManualStartTimeout = 60000;  // a receiver started by hand
constexpr std::int64_t kStopFlushLimit = 300;     // the last CANs before the program ends
constexpr std::size_t kTxChunk = TxPutMax;        // the longest string TxPut queues

const std::string kBlankProgress(16, ' ');

std::string FileError(std::string_view what, const std::string& name) {
  return "\r      " + std::string(what) + name + "      " + "\r";
}

void Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::string_view chunk = bytes.substr(0, kTxChunk);
    TxPut(chunk);
    bytes.remove_prefix(chunk.size());
  }
}

const std::string kCanCan(2, static_cast<char>(XModemCAN));

// What ended a transfer from outside the protocol.
enum class Interrupt { None, AbortKey, Stop, LinkLost };

Interrupt Interrupted(XModemUi& ui) {
  if (AppStopRequested.load()) return Interrupt::Stop;
  if (Connected.load(std::memory_order_acquire) != 2) return Interrupt::LinkLost;
  if (ui.AbortKeyTyped()) return Interrupt::AbortKey;
  return Interrupt::None;
}

// The program is ending: tell the device, and give the CANs a moment to leave.
void CancelForStop() {
  if (Connected.load() != 2) return;
  Send(kCanCan);
  const Stamp t0 = NowMs();
  while (TxQueue.Backlog() != 0 && ElapsedMs(t0) <= kStopFlushLimit) SleepMs(5);
}

// Feeds a machine with the received bytes and the clock until it finishes or the
// transfer is interrupted; onPass runs after each pass (progress lines).
template <class Machine, class OnPass>
Interrupt Drive(Machine& m, XModemUi& ui, OnPass onPass) {
  for (;;) {
    Send(m.TakeOutput());
    onPass();
    if (m.Finished()) return Interrupt::None;
    PumpEvents();
    if (const Interrupt i = Interrupted(ui); i != Interrupt::None) return i;
    bool any = false;
    std::uint8_t b = 0;
    while (!m.Finished() && RxGet(b, 0)) {
      m.Feed(b, NowMs());
      any = true;
    }
    m.Tick(NowMs());
    if (!any) SleepMs(1);
  }
}

// One expected byte within a time-out (the device's ACK to our CAN), other bytes skipped.
class AnswerWait {
 public:
  AnswerWait(std::uint8_t expected, std::int64_t timeout, Stamp now)
      : expected_(expected), timeout_(timeout), start_(now) {}
  void Feed(std::uint8_t b, Stamp) { got_ = got_ || b == expected_; }
  void Tick(Stamp now) { timedOut_ = now - start_ > timeout_; }
  bool Finished() const { return got_ || timedOut_; }
  bool Got() const { return got_; }
  std::string TakeOutput() { return {}; }

 private:
  std::uint8_t expected_;
  std::int64_t timeout_;
  Stamp start_;
  bool got_ = false, timedOut_ = false;
};

// The file to send: prepared program text, or the bytes padded with SUB.  False when
// the file cannot be read (the message is shown) or the text prepares to nothing.
bool LoadData(XModemUi& ui, const std::string& name, bool binary, std::string& data) {
  const bool ok = binary ? ReadWholeFile(name, data) : ReadTextLines(name, data);
  if (!ok) {
    data.clear();
    ui.ShowMessage(FileError("Exception reading from file ", name));
    return false;
  }
  if (binary) {
    // An empty file goes as a lone EOT.
    if (data.size() % XModemDataSize != 0) data.append(XModemDataSize - data.size() % XModemDataSize, XModemSUB);
    return true;
  }
  PrepareText(data, false, true);
  return !data.empty();
}

void RunSender(XModemUi& ui, std::string data, const XModemSenderOptions& options, bool manual) {
  XModemSender sender(std::move(data), options);
  sender.Start(NowMs());
  const Interrupt i = Drive(sender, ui, [&] {
    const long long left = sender.TakeProgress();
    if (left >= 0) ui.ShowLocalText("  " + std::to_string(left) + " " + "\r");
  });
  if (i == Interrupt::Stop) {
    CancelForStop();
    return;
  }
  ui.ShowLocalText("  wait...\r");
  if (i == Interrupt::AbortKey) {
    sender.Cancel();
    Send(sender.TakeOutput());
    return;
  }
  const bool noReceiver = sender.State() == XModemSender::Status::NoReceiver;
  if (i == Interrupt::LinkLost || sender.State() == XModemSender::Status::Failed || (noReceiver && manual)) {
    ui.ShowLocalText("  load failed\r");
  }
}

}  // namespace

std::string FinishSavedText(std::string data, bool stripSub) {
  while (!data.empty() && (data.back() == '\0' || (stripSub && data.back() == static_cast<char>(XModemSUB)))) {
    data.pop_back();
  }
  if (data.size() < 2 || data.compare(data.size() - 2, 2, "\r\n") != 0) data += "\r\n";
  return data;
}

std::string FinishSavedBinary(std::string data, std::size_t lastBlockSize) {
  // The sender pads its last block with one byte, SUB or NUL, repeated.
  if (data.empty()) return data;
  const char pad = data.back();
  if (pad != '\0' && pad != static_cast<char>(XModemSUB)) return data;
  const std::size_t blockStart = data.size() - std::min(lastBlockSize, data.size());
  while (data.size() > blockStart && data.back() == pad) data.pop_back();
  return data;
}

void RunXModemTransfer(bool& startRequest, bool& loadActive, bool& saveActive, XModemUi& ui,
                       XModemMode mode) {
  startRequest = false;
  ui.ClearAbortKey();
  if (AppStopRequested.load() && (loadActive || saveActive)) {
    // Asked to end between the announcement and the start: the device is left waiting
    // for nothing.
    CancelForStop();
    loadActive = saveActive = false;
    return;
  }
  if (loadActive) {
    XModemLoad(ui, mode);
    loadActive = false;
  }
  if (saveActive) {
    XModemSave(ui, mode);
    saveActive = false;
  }
}

void XModemLoad(XModemUi& ui, XModemMode mode) {
  XModemSenderOptions options;
  if (mode.manual) {
    options.startTimeoutMs = kManualStartTimeout;
  } else {
    // Cancel the reception the device has just begun; a device that does not answer
    // the CAN is not one we can talk to.
    RxDiscard();
    Send(std::string(1, static_cast<char>(XModemCAN)));
    AnswerWait ack(XModemACK, kReplyTimeout, NowMs());
    const Interrupt i = Drive(ack, ui, [] {});
    if (i == Interrupt::Stop || i == Interrupt::AbortKey) {
      if (i == Interrupt::Stop) CancelForStop(); else Send(kCanCan);
      return;
    }
    if (i == Interrupt::LinkLost) {
      ui.ShowLocalText("  load failed\r");
      return;
    }
    if (!ack.Got()) return;
    // The device's own BASIC asks with NAK only; its echo may hold a "C".
    options.acceptCrc = false;
  }

  const std::optional<std::string> name = ui.ChooseLoadFile();
  if (AppStopRequested.load()) {
    CancelForStop();
    return;
  }
  if (!name) return;
  std::string data;
  if (!LoadData(ui, *name, mode.binary, data)) return;

  RxDiscard();
  if (!mode.manual) TxPut("XMODEM RECEIVE\r");  // makes the device receive again
  RunSender(ui, std::move(data), options, mode.manual);
}

void XModemSave(XModemUi& ui, XModemMode mode) {
  RxDiscard();
  XModemReceiverOptions options;
  options.askForCrc = mode.manual;
  options.silentWhenNoSender = !mode.manual;
  XModemReceiver receiver(options);
  receiver.Start(NowMs());
  const Interrupt i = Drive(receiver, ui, [&] {
    if (receiver.TakeProgress()) ui.ShowLocalText("  " + std::to_string(receiver.Data().size()) + "\r");
  });

  switch (i) {
    case Interrupt::Stop:
      CancelForStop();
      return;
    case Interrupt::AbortKey:
      receiver.Cancel();
      Send(receiver.TakeOutput());
      ui.ShowLocalText(kBlankProgress + "\r");
      return;
    case Interrupt::LinkLost:
      ui.ShowLocalText(kBlankProgress + "\r");
      ui.ShowLocalText("  save failed\r");
      return;
    case Interrupt::None:
      break;
  }
  switch (receiver.State()) {
    case XModemReceiver::Status::Received:
      break;
    case XModemReceiver::Status::Failed:
      ui.ShowLocalText(kBlankProgress + "\r");
      ui.ShowLocalText("  save failed\r");
      return;
    default:
      return;  // no sender ever answered: nothing to say
  }

  ui.ShowLocalText(kBlankProgress + "\r");
  const std::string data = mode.binary ? FinishSavedBinary(receiver.Data(), receiver.LastBlockSize())
                                       : FinishSavedText(receiver.Data(), mode.manual);
  const std::optional<std::string> name = ui.ChooseSaveFile();
  if (AppStopRequested.load()) return;  // the dialog was closed by the program's end
  if (name && !WriteWholeFile(*name, data)) {
    ui.ShowMessage(FileError("Exception writing to file ", *name));
  }
}

}  // namespace quillet
