// Paste: prepared text sent at a pace that follows the device's own output and echo.
// User-interface thread only (menu handlers, Alt+P/Alt+Z and Timer3).
#pragma once
#include <string>
#include <string_view>

#include "Clock.h"
#include "ReceiveTap.h"

namespace quillet {

extern std::string PasteBuffer;  // the prepared text
extern int PasteLen;             // its length
extern int PastePos;             // 1-based index of the next byte; 0 = no paste running
extern Stamp PasteStartTime;     // first step of the current paste
extern Stamp PasteEndTime;       // latest send attempt
extern Stamp PasteCRTime;        // slow mode: when the last CR went
extern bool PasteLastWasCR;      // slow mode: the last byte sent was CR
// PasteLineCRs (counted down by the serial thread) lives in serial/SerialState.h.

inline constexpr int PasteIdleInterval = 300;  // Timer3 interval without a paste
inline constexpr int PasteBusyInterval = 15;   // and while one runs

// Prepares the text (SUB kept, no padding) and starts a paste with it unless one is
// running or nothing is left; each line then ends in lineEnd (what Enter sends).
// True when a paste was started.  Does not look at the port: a paste started
// offline ends on the first step.
bool StartPaste(std::string text, std::string_view lineEnd = "\r");
// Ends a running paste; bytes already queued still go out.
void CancelPaste();
// One Timer3 tick without a pending XModem start.  Takes Timer3's interval and
// returns the interval it should have from now on.
int PasteStep(int timerInterval);

// Pacing that follows the echo: the drain shows the paste what came back through this
// tap, then calls PasteAfterDrain, which sends as much more as the device has room
// for without waiting for Timer3.
ReceiveTap& PasteEchoTap();
void PasteAfterDrain();

}  // namespace quillet
