// The telnet layer of an RFC 2217 port (telnet with the COM-PORT-OPTION), as a byte filter
// in the serial thread.  Received bytes lose the telnet commands in place (IAC IAC gives
// one 0xFF); the filter answers the server's option negotiation, keeps the modem lines the
// server reports, and queues the commands to send (negotiation, line settings, control
// requests) until the transmit phase takes them.  Fixed buffers; nothing allocates, and
// any byte sequence from the server leaves it in a sound state.
#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>

#include "PortRequests.h"

namespace quillet {

class TelnetFilter {
 public:
  static constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
  static constexpr std::uint8_t Binary = 0, SuppressGoAhead = 3, Echo = 1, ComPort = 44;
  // COM-PORT-OPTION commands (client to server; the server answers with 100 added).
  static constexpr std::uint8_t SetBaudRate = 1, SetDataSize = 2, SetParity = 3, SetStopSize = 4,
                                SetControl = 5, SetModemStateMask = 11, NotifyModemState = 7;
  // SET-CONTROL values.
  static constexpr std::uint8_t BreakOn = 5, BreakOff = 6, AskDtr = 7, DtrOn = 8, DtrOff = 9, AskRts = 10,
                                RtsOn = 11, RtsOff = 12;
  static constexpr std::size_t OutputMax = 512;

  // A new connection: forgets everything and queues the opening offers (binary both
  // ways, the COM-PORT-OPTION, no go-aheads).
  void Start();

  // Removes the telnet layer from n received bytes in place; returns the data bytes left.
  std::size_t Receive(std::uint8_t* bytes, std::size_t n);

  // COM-PORT-OPTION requests; sent once the server has agreed to the option.
  void RequestLineSettings(int baud, int dataBits, int parity, int stopBits);
  void RequestControl(std::uint8_t value);

  // Commands waiting to be sent, and taking them once they are on their way.
  std::span<const std::uint8_t> Output() const { return {out_, outLen_}; }
  void TakeOutput(std::size_t n);

  // Modem lines as the server reported them (TIOCM_ bits; DTR and RTS from its answers to
  // control requests, CTS and DSR from its modem-state notices).
  ModemLineState Lines() const { return lines_; }
  bool ComPortAgreed() const { return weDo_[ComPort]; }

  // Data bytes for the wire: every 0xFF doubled.  dst must hold 2 * n bytes.
  static std::size_t EscapeData(const std::uint8_t* src, std::size_t n, std::uint8_t* dst);

 private:
  enum class State : std::uint8_t { Data, Iac, Verb, Sub, SubIac };

  void Command(std::uint8_t verb, std::uint8_t option);
  void Negotiate(std::uint8_t verb, std::uint8_t option);
  void SubnegotiationEnd();
  void Send(std::initializer_list<std::uint8_t> bytes);
  void SendComPort(std::uint8_t command, std::span<const std::uint8_t> value);
  void ReleaseHeld();

  State state_ = State::Data;
  std::uint8_t verb_ = 0;
  bool lastWasCr_ = false;
  std::uint8_t sub_[16] = {};
  std::size_t subLen_ = 0;
  bool subOverflow_ = false;

  // Option states: what we do, what the server does, and offers still unanswered.
  std::bitset<256> weDo_, theyDo_, weOffered_, weAsked_;

  std::uint8_t out_[OutputMax] = {};
  std::size_t outLen_ = 0;
  // COM-PORT commands made before the server agreed to the option.
  std::uint8_t held_[128] = {};
  std::size_t heldLen_ = 0;

  ModemLineState lines_;
};

}  // namespace quillet
