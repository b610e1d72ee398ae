// The mailbox between the window and the serial thread for everything besides the data:
// modem-line changes, breaks and (for network ports) the line settings.  The window posts
// requests; the thread carries them out between chunks on the descriptor it owns, so no
// call ever reaches a descriptor that was closed or handed to another connection.  The
// thread also reads the modem lines once per turn and publishes them here.
#pragma once
#include <atomic>
#include <cstdint>

namespace quillet {

enum class PortRequestKind : std::uint8_t {
  RaiseLines,  // TIOCMBIS of Mask
  DropLines,   // TIOCMBIC of Mask
  Break,       // a break of the standard length
  Configure,   // rate and frame (network ports; a device is configured by OpenPort)
};

struct PortRequest {
  PortRequestKind Kind = PortRequestKind::Break;
  int Mask = 0;
  int Baud = 0;
  std::int8_t DataBits = 8, Parity = 0, StopBits = 1;
  std::uint32_t Generation = 0;  // the connection it was posted for
};

// Window side: queues a request for the current connection; false when the box is full
// (the window posts a few per key press, the thread empties it every turn).
bool PostPortRequest(PortRequest request);

// Serial-thread side: the oldest request, or false when none waits.  Requests of an
// older connection are dropped here; one of a connection the thread has not taken up
// yet stays in the box.
bool TakePortRequest(std::uint32_t generation, PortRequest& out);

// Modem lines as last read by the serial thread: TIOCM_ bits, and which of DTR, RTS,
// CTS and DSR are known (a pseudo-terminal knows none, a network port some).
struct ModemLineState {
  int Bits = 0;
  int Known = 0;
};
void PublishModemLines(ModemLineState state);
ModemLineState PublishedModemLines();

inline constexpr int ModemLinesShown = 0x002 | 0x004 | 0x020 | 0x100;  // DTR RTS CTS DSR

}  // namespace quillet
