// The picture shown over the terminal while the window has no keyboard focus (Image3).
#pragma once
#include <QImage>

namespace quillet {

inline constexpr int NoKeyboardPictureSize = 150;

// A keyboard crossed out by a red prohibition sign on black.  Black is the transparent
// colour of Image3, so the keyboard itself uses no pure black.
QImage NoKeyboardPicture();

}  // namespace quillet
