// Ending whatever holds the user interface in a modal loop when the program is asked
// to stop: the open dialogs, message boxes and file dialogs are cancelled, as if the
// user had pressed Cancel or closed them, and an open popup menu is closed.
#pragma once

namespace quillet {

// Rejects every open modal dialog (innermost first) and closes the popup menu.  Each
// exec() then returns "cancelled" as soon as control gets back to it.  True when
// anything was open.
bool CancelModalDialogs();

}  // namespace quillet
