// Opening, configuring and closing the serial port; modem lines and break.
// Everything here runs on the user-interface thread.  The modem-line calls and the
// break are carried out by the serial thread (PortRequests.h).  Failures become notices
// (21 open, 22 flush, 23 attributes, 11 busy) with the port's path as text.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include <termios.h>

namespace quillet {

// The 30 rates that map to the termios constants B50 .. B4000000.
extern const std::array<int, 30> SupportedBauds;
// Rates outside SupportedBauds open at this one.
inline constexpr int FallbackBaud = 38400;

// DataBits, Parity (0 none, 1 odd, 2 even, -1 unknown letter) and StopBits of a frame
// string such as "7-E-1": character 1 - '0', position of character 3 in "NOE" - 1,
// character 5 - '0'.  Missing characters count as those of "8-N-1".
struct FrameParts {
  int DataBits, Parity, StopBits;
};
FrameParts ParseFrame(std::string_view frame);
// "D-P-S" as recorded after an open: a negative parity gives "N", above 2 no letter;
// at most 5 characters.
std::string FrameString(int dataBits, int parity, int stopBits);

// The raw line OpenPort programs: no input, output or local processing, VMIN = VTIME = 0,
// receiver on, modem lines ignored, no flow control, the rate's speed constant and the
// frame bits.  An unsupported baud is corrected to 38400.
termios RawAttributes(int& baud, int dataBits, int parity, int stopBits);

// Parity: 0 none, 1 odd, 2 even.  The outcome shows in Connected (2) or a notice, whose
// NoticeArgs hold the failing call's errno and the node's group id (-1 when unknown).
// A port named "rfc2217://HOST:PORT" or "tcp://HOST:PORT" is reached over the network:
// the connect takes at most 3 s, with the window's events processed meanwhile (an open
// asked for during it is ignored, a close gives it up); any rate is taken as given.
void OpenPort(const std::string& port, int baud, int dataBits, int parity, int stopBits);
// OpenPort without notices: 0 when the port is open, else the errno of the failing call.
int TryOpenPort(const std::string& port, int baud, int dataBits, int parity, int stopBits);
// The errno of the last failed open (0 after a success).
int LastOpenError();
// Safe to call when no port is open; waits at most about 300 ms for the serial thread.
void ClosePort();
// True while the open port is one over the network (it has no device node to watch).
bool NetworkPortOpen();
// The popup menu's "DISCONNECT": closes the port only while one is open.
void DisconnectAction();

// The modem lines the serial thread last read (TIOCMGET once per turn); false when no
// port is open or the lines are not known.  The second form also gives which of DTR,
// RTS, CTS and DSR are known (TIOCM_ bits); it is true when any is.
bool QueryModemLines(int& bits);
bool QueryModemLines(int& bits, int& known);
// Raises (on) or drops the modem-line bits in mask (TIOCM_DTR, TIOCM_RTS).  Like the
// break, posted to the serial thread, which carries it out between chunks; nothing
// happens while no port is open.
void SetModemBits(int mask, bool on);
// A break of the driver's standard length (TCSBRK 0).
void SendBreak();

}  // namespace quillet
