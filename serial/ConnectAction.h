// The CONNECT action without its dialog: the busy check, the quick reconnect and the open.
#pragma once
#include <functional>
#include <string>

namespace quillet {

// The connect dialog's results; they outlive the dialog and are reloaded from
// SerialSettings at the start of every ConnectAction (user-interface thread only).
inline std::string DialogPort;
inline int DialogBaud = 0;
inline std::string DialogFrame = "8-N-1";

// True when the serial thread has not started a turn for more than 300 ms.
bool SerialThreadStuck();

// fromMenu: called by the menu item (the dialog always opens); false for the hot key,
// which reconnects at once with saved settings.  runDialog shows the connect dialog
// modally (setting DialogOpen around it), reads and writes DialogPort, DialogBaud and
// DialogFrame, and returns true for OK.
void ConnectAction(bool fromMenu, const std::function<bool()>& runDialog);

}  // namespace quillet
