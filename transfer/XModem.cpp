#include "XModem.h"

#include <span>

#include "Clock.h"
#include "PrepareText.h"
#include "Rings.h"
#include "TextFile.h"

namespace quillet {

namespace {

constexpr std::int64_t kReplyTimeout = 3000;  // ACK/NAK from the device, first byte of a block
constexpr std::int64_t kByteTimeout = 50;     // between the bytes of one block
constexpr std::int64_t kPurgeLimit = 3000;    // longest wait for a noisy line to go quiet

const std::string kBlankProgress(16, ' ');

void SendByte(std::uint8_t b) { TxPut(std::span<const std::uint8_t>(&b, 1)); }

std::string FileError(std::string_view what, const std::string& name) {
  return "\r      " + std::string(what) + name + "      " + "\r";
}

// Like RxWaitFor, but for either of two answers: events are processed once per pass,
// other bytes are skipped, and once the time is up no byte is taken.  Returns the byte
// or -1 on time-out.
int WaitForAckOrNak(std::int64_t timeout) {
  const Stamp t0 = NowMs();
  for (;;) {
    PumpEvents();
    const bool timedOut = ElapsedMs(t0) > timeout;
    if (RxRing.Empty() && !timedOut) continue;
    if (timedOut) return -1;
    std::uint8_t b = 0;
    RxGet(b, 0);
    if (b == XModemACK || b == XModemNAK) return b;
  }
}

// After a damaged block: let the rest of it (or whatever noise follows) pass, so that
// the repeat starts on a clean line.
void PurgeLine(XModemUi& ui) {
  const Stamp t0 = NowMs();
  std::uint8_t b = 0;
  while (ElapsedMs(t0) <= kPurgeLimit && !ui.AbortKeyTyped() && RxGet(b, kByteTimeout)) {
  }
}

enum class BlockRead { Good, Damaged };

struct ReceivedBlock {
  std::uint8_t number = 0;
  std::uint8_t complement = 0;
  std::array<std::uint8_t, XModemDataSize> data{};
  std::uint8_t checksum = 0;
};

// Everything of a block after its SOH.  A byte missing for 50 ms, a wrong complement
// or a wrong checksum makes the block damaged.
BlockRead ReadBlockBody(ReceivedBlock& block) {
  if (!RxGet(block.number, kByteTimeout)) return BlockRead::Damaged;
  if (!RxGet(block.complement, kByteTimeout)) return BlockRead::Damaged;
  for (auto& c : block.data) {
    if (!RxGet(c, kByteTimeout)) return BlockRead::Damaged;
  }
  if (!RxGet(block.checksum, kByteTimeout)) return BlockRead::Damaged;
  if (block.complement != static_cast<std::uint8_t>(255 - block.number)) return BlockRead::Damaged;
  if (block.checksum != XModemChecksum(block.data.data(), block.data.size())) {
    return BlockRead::Damaged;
  }
  return BlockRead::Good;
}

}  // namespace

std::uint8_t XModemChecksum(const std::uint8_t* data, std::size_t length) {
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < length; ++i) sum = static_cast<std::uint8_t>(sum + data[i]);
  return sum;
}

XModemBlock BuildBlock(std::uint8_t n, const std::uint8_t* data128) {
  XModemBlock block{};
  block[0] = XModemSOH;
  block[1] = n;
  block[2] = static_cast<std::uint8_t>(255 - n);
  for (std::size_t i = 0; i < XModemDataSize; ++i) block[3 + i] = data128[i];
  block[XModemBlockSize - 1] = XModemChecksum(data128, XModemDataSize);
  return block;
}

void RunXModemTransfer(bool& startRequest, bool& loadActive, bool& saveActive, XModemUi& ui) {
  startRequest = false;
  ui.ClearAbortKey();
  if (loadActive) {
    XModemLoad(ui);
    loadActive = false;
  }
  if (saveActive) {
    XModemSave(ui);
    saveActive = false;
  }
}

void XModemLoad(XModemUi& ui) {
  // Cancel the reception the device has just begun; a device that does not answer
  // the CAN is not one we can talk to.
  RxDiscard();
  SendByte(XModemCAN);
  if (!RxWaitFor(XModemACK, kReplyTimeout)) return;

  const std::optional<std::string> name = ui.ChooseLoadFile();
  if (!name) return;
  std::string text;
  if (!ReadTextLines(*name, text)) {
    text.clear();
    ui.ShowMessage(FileError("Exception reading from file ", *name));
  }
  PrepareText(text, false, true);
  if (text.empty()) return;

  RxDiscard();
  TxPut("XMODEM RECEIVE\r");
  bool failed = !RxWaitFor(XModemNAK, kReplyTimeout);
  bool gaveUp = false;

  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t pos = 0;
  std::uint8_t n = 0;
  while (pos < text.size() && !failed && !ui.AbortKeyTyped()) {
    n = static_cast<std::uint8_t>(n + 1);
    ui.ShowLocalText("  " + std::to_string(text.size() - pos) + " " + "\r");
    const XModemBlock block = BuildBlock(n, bytes + pos);
    // A NAK means the device got the block damaged: send it again, a few times.
    for (int tries = 1;; ++tries) {
      TxPut(std::span<const std::uint8_t>(block));
      const int reply = WaitForAckOrNak(kReplyTimeout);
      if (reply == XModemACK) {
        pos += XModemDataSize;
        break;
      }
      if (reply < 0) {
        failed = true;
        break;
      }
      if (tries >= XModemMaxTries) {
        failed = true;
        gaveUp = true;
        break;
      }
      if (ui.AbortKeyTyped()) break;
    }
  }

  ui.ShowLocalText("  wait...\r");
  if (gaveUp || (!failed && ui.AbortKeyTyped())) {
    SendByte(XModemCAN);
  } else if (!failed) {
    SendByte(XModemEOT);
  }
}

void XModemSave(XModemUi& ui) {
  std::string data;
  RxDiscard();
  SendByte(XModemNAK);

  std::uint8_t expected = 1;  // number of the next new block
  bool started = false;       // a good block has arrived
  int badTries = 0;           // damaged blocks or silences in a row

  // Giving up: tell the device, and say on the progress line that nothing was saved.
  auto giveUp = [&ui] {
    SendByte(XModemCAN);
    ui.ShowLocalText(kBlankProgress + "\r");
    ui.ShowLocalText("  save failed\r");
  };
  // A bad reception: ask for the block again, or give up after too many in a row.
  auto askAgain = [&]() -> bool {
    if (++badTries >= XModemMaxTries) {
      giveUp();
      return false;
    }
    SendByte(XModemNAK);
    return true;
  };

  for (;;) {
    // Checked on every pass, so that a device sending stray bytes cannot hold us.
    if (ui.AbortKeyTyped()) {
      SendByte(XModemCAN);
      ui.ShowLocalText(kBlankProgress + "\r");
      return;
    }
    std::uint8_t b = 0;
    if (!RxGet(b, kReplyTimeout)) {
      // A device that never starts is not answering: stop without a word.  Once
      // blocks have come, silence means our ACK may have been lost: ask again.
      if (!started) return;
      if (!askAgain()) return;
      continue;
    }

    if (b == XModemSOH) {
      ReceivedBlock block;
      const BlockRead read = ReadBlockBody(block);
      if (ui.AbortKeyTyped()) continue;  // CAN, blank line, stop: at the top of the loop
      if (read == BlockRead::Damaged) {
        PurgeLine(ui);
        if (!askAgain()) return;
        continue;
      }
      if (block.number == expected) {
        SendByte(XModemACK);
        data.append(reinterpret_cast<const char*>(block.data.data()), block.data.size());
        expected = static_cast<std::uint8_t>(expected + 1);
        started = true;
        badTries = 0;
        ui.ShowLocalText("  " + std::to_string(data.size()) + "\r");
      } else if (started && block.number == static_cast<std::uint8_t>(expected - 1)) {
        // The device missed our ACK and sent the last block again: keep one copy.
        SendByte(XModemACK);
        badTries = 0;
      } else {
        // Out of sequence: the two sides no longer agree on what was sent.
        giveUp();
        return;
      }
    } else if (b == XModemEOT) {
      SendByte(XModemACK);
      ui.ShowLocalText(kBlankProgress + "\r");
      while (!data.empty() && data.back() == '\0') data.pop_back();
      if (data.size() < 2 || data.compare(data.size() - 2, 2, "\r\n") != 0) data += "\r\n";
      const std::optional<std::string> name = ui.ChooseSaveFile();
      if (name && !WriteWholeFile(*name, data)) {
        ui.ShowMessage(FileError("Exception writing to file ", *name));
      }
      return;
    }
    // Anything else between blocks (a repeated NAK, stray text) is ignored.
  }
}

}  // namespace quillet
