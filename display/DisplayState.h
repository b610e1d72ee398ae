// State of the display dialogs that the main window reads.
#pragma once

namespace quillet {

// One of the program's modal dialogs (connect, palette editor, control string) is open;
// the main tick reads it.  User-interface thread only.
inline bool DialogOpen = false;

}  // namespace quillet
