// Generated device output for the drain benchmark: what a BASIC machine sends
// while listing a program, while a full-screen editor works, and while drawing.
#pragma once
#include <cstddef>
#include <string>

namespace quillet::bench {

// A coloured program listing: line numbers, keywords, strings and comments in
// their own colours, lines up to 80 columns, scrolling all the time.
std::string ListingStream(std::size_t size);
// A full-screen editor: cursor addressing, erase in line and display, insert and
// delete line and character, a scroll region with index and reverse index, a
// reverse-video status line and cursor reports asked for now and then.
std::string EditorStream(std::size_t size);
// Graphics: many short LINE and PLOT commands, ink changes, boxes that get FILLed.
std::string GraphicsStream(std::size_t size);

}  // namespace quillet::bench
