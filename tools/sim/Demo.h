// The board's show pieces: coloured text, a picture on the graphics layer and a
// full-screen editor imitation.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "Script.h"

namespace quillet {

inline constexpr int kDefaultLayerWidth = 640;
inline constexpr int kDefaultLayerHeight = 384;

// DLE word a,b,... CR
std::string graphicsCommand(std::string_view word, std::initializer_list<int> args = {});

// ESC [ row ; col H
std::string cursorTo(int row, int col);

// SGR 30-37, 40-47, bold, dim, underline and reverse samples.
std::string colorsText();

// Lines, arcs, fills, points and pen moves scaled to a layer of width x height
// pixels, with coloured text labels.  Leaves the cursor on the last row.
std::string demoPicture(int width, int height);

// Clears the text screen and the graphics layer.
std::string clearScreenAndLayer();

// Scroll region, cursor addressing, erase, insert and delete line, a reverse-video
// status line; the last step restores the full scroll region.
std::vector<ScriptStep> editorScript(Ms stepMs);

}  // namespace quillet
