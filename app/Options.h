// The options kept in the options file beside the settings file: the scrollback's
// size ("history"), the line options ("line") and the log options ("log").  Read at
// start-up, written whenever one of them changes.
#pragma once

namespace quillet {

class TForm1;

// Applies the stored options (defaults where none are stored) and checks the menu
// items that show them.
void LoadOptions(TForm1& form);
void SaveOptions(const TForm1& form);

}  // namespace quillet
