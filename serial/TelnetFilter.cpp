#include "TelnetFilter.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstring>

namespace quillet {

namespace {

bool WeAccept(std::uint8_t option) {
  return option == TelnetFilter::Binary || option == TelnetFilter::SuppressGoAhead || option == TelnetFilter::ComPort;
}
bool TheyMay(std::uint8_t option) {
  return option == TelnetFilter::Binary || option == TelnetFilter::SuppressGoAhead || option == TelnetFilter::Echo;
}

// Appends bytes to a fixed buffer whole or not at all.
template <std::size_t N>
void Append(std::uint8_t (&buf)[N], std::size_t& len, std::span<const std::uint8_t> bytes) {
  if (len + bytes.size() > N) return;  // a server flooding us with requests loses answers
  std::memcpy(buf + len, bytes.data(), bytes.size());
  len += bytes.size();
}

}  // namespace

void TelnetFilter::Start() {
  *this = TelnetFilter{};
  weOffered_[Binary] = weOffered_[ComPort] = weOffered_[SuppressGoAhead] = true;
  weAsked_[Binary] = weAsked_[SuppressGoAhead] = true;
  Send({IAC, WILL, Binary, IAC, DO, Binary, IAC, WILL, ComPort, IAC, DO, SuppressGoAhead, IAC, WILL, SuppressGoAhead});
}

void TelnetFilter::Send(std::initializer_list<std::uint8_t> bytes) {
  Append(out_, outLen_, std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
}

void TelnetFilter::TakeOutput(std::size_t n) {
  n = std::min(n, outLen_);
  std::memmove(out_, out_ + n, outLen_ - n);
  outLen_ -= n;
}

std::size_t TelnetFilter::EscapeData(const std::uint8_t* src, std::size_t n, std::uint8_t* dst) {
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    dst[k++] = src[i];
    if (src[i] == IAC) dst[k++] = IAC;
  }
  return k;
}

std::size_t TelnetFilter::Receive(std::uint8_t* bytes, std::size_t n) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t b = bytes[i];
    switch (state_) {
      case State::Data:
        if (b == IAC) {
          state_ = State::Iac;
        } else {
          // A server that has not agreed to binary sends CR as CR NUL.
          const bool nvtPad = b == 0 && lastWasCr_ && !theyDo_[Binary];
          if (!nvtPad) bytes[kept++] = b;
          lastWasCr_ = b == 13;
        }
        break;
      case State::Iac:
        if (b == IAC) {
          bytes[kept++] = IAC;
          lastWasCr_ = false;
          state_ = State::Data;
        } else if (b == WILL || b == WONT || b == DO || b == DONT) {
          verb_ = b;
          state_ = State::Verb;
        } else if (b == SB) {
          subLen_ = 0;
          subOverflow_ = false;
          state_ = State::Sub;
        } else {
          state_ = State::Data;  // NOP, GA, a stray SE and the rest: nothing to do
        }
        break;
      case State::Verb:
        Negotiate(verb_, b);
        state_ = State::Data;
        break;
      case State::Sub:
        if (b == IAC) {
          state_ = State::SubIac;
        } else if (subLen_ < sizeof sub_) {
          sub_[subLen_++] = b;
        } else {
          subOverflow_ = true;
        }
        break;
      case State::SubIac:
        if (b == IAC) {
          if (subLen_ < sizeof sub_) sub_[subLen_++] = IAC;
          else subOverflow_ = true;
          state_ = State::Sub;
        } else if (b == SE) {
          if (!subOverflow_) SubnegotiationEnd();
          state_ = State::Data;
        } else {
          // A command inside a subnegotiation: the subnegotiation was cut off.
          state_ = State::Iac;
          --i;  // read the byte again as the command it is
        }
        break;
    }
  }
  return kept;
}

void TelnetFilter::Negotiate(std::uint8_t verb, std::uint8_t option) {
  switch (verb) {
    case DO:
      if (!WeAccept(option)) {
        Send({IAC, WONT, option});
      } else if (!weDo_[option]) {
        weDo_[option] = true;
        if (!weOffered_[option]) Send({IAC, WILL, option});
        weOffered_[option] = false;
        if (option == ComPort) ReleaseHeld();
      }
      break;
    case DONT:
      if (weDo_[option]) {
        weDo_[option] = false;
        Send({IAC, WONT, option});
      }
      weOffered_[option] = false;
      if (option == ComPort) heldLen_ = 0;
      break;
    case WILL:
      if (!TheyMay(option)) {
        Send({IAC, DONT, option});
      } else if (!theyDo_[option]) {
        theyDo_[option] = true;
        if (!weAsked_[option]) Send({IAC, DO, option});
        weAsked_[option] = false;
      }
      break;
    case WONT:
      if (theyDo_[option]) {
        theyDo_[option] = false;
        Send({IAC, DONT, option});
      }
      weAsked_[option] = false;
      break;
    default: break;
  }
}

void TelnetFilter::SubnegotiationEnd() {
  if (subLen_ < 3 || sub_[0] != ComPort) return;
  const std::uint8_t command = sub_[1];
  const std::uint8_t value = sub_[2];
  if (command == 100 + SetControl) {
    auto set = [&](int bit, bool on) {
      lines_.Known |= bit;
      lines_.Bits = on ? (lines_.Bits | bit) : (lines_.Bits & ~bit);
    };
    if (value == DtrOn || value == DtrOff) set(TIOCM_DTR, value == DtrOn);
    if (value == RtsOn || value == RtsOff) set(TIOCM_RTS, value == RtsOn);
  } else if (command == 100 + NotifyModemState) {
    constexpr int Reported = TIOCM_CTS | TIOCM_DSR | TIOCM_CD | TIOCM_RI;
    int bits = lines_.Bits & ~Reported;
    if (value & 0x10) bits |= TIOCM_CTS;
    if (value & 0x20) bits |= TIOCM_DSR;
    if (value & 0x40) bits |= TIOCM_RI;
    if (value & 0x80) bits |= TIOCM_CD;
    lines_.Bits = bits;
    lines_.Known |= Reported;
  }
}

void TelnetFilter::SendComPort(std::uint8_t command, std::span<const std::uint8_t> value) {
  std::uint8_t msg[4 + 2 * 4 + 2];
  std::size_t k = 0;
  msg[k++] = IAC;
  msg[k++] = SB;
  msg[k++] = ComPort;
  msg[k++] = command;
  k += EscapeData(value.data(), std::min<std::size_t>(value.size(), 4), msg + k);
  msg[k++] = IAC;
  msg[k++] = SE;
  const std::span<const std::uint8_t> bytes(msg, k);
  if (weDo_[ComPort]) Append(out_, outLen_, bytes);
  else Append(held_, heldLen_, bytes);
}

void TelnetFilter::ReleaseHeld() {
  Append(out_, outLen_, std::span<const std::uint8_t>(held_, heldLen_));
  heldLen_ = 0;
}

void TelnetFilter::RequestLineSettings(int baud, int dataBits, int parity, int stopBits) {
  const auto rate = static_cast<std::uint32_t>(std::max(baud, 0));
  const std::uint8_t rateBytes[4] = {static_cast<std::uint8_t>(rate >> 24), static_cast<std::uint8_t>(rate >> 16),
                                     static_cast<std::uint8_t>(rate >> 8), static_cast<std::uint8_t>(rate)};
  SendComPort(SetBaudRate, rateBytes);
  const std::uint8_t size = static_cast<std::uint8_t>(dataBits >= 5 && dataBits <= 8 ? dataBits : 8);
  SendComPort(SetDataSize, {&size, 1});
  // The option's parity values: 1 none, 2 odd, 3 even.
  const std::uint8_t par = static_cast<std::uint8_t>(parity == 1 ? 2 : parity == 2 ? 3 : 1);
  SendComPort(SetParity, {&par, 1});
  const std::uint8_t stop = static_cast<std::uint8_t>(stopBits == 2 ? 2 : 1);
  SendComPort(SetStopSize, {&stop, 1});
  // Ask what DTR and RTS are, so the status line can show them.
  RequestControl(AskDtr);
  RequestControl(AskRts);
}

void TelnetFilter::RequestControl(std::uint8_t value) { SendComPort(SetControl, {&value, 1}); }

}  // namespace quillet
