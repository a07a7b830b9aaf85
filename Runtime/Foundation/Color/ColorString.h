#pragma once
// Colour names and hexadecimal colour strings of the rich-text markup
// ("#rgb", "#rgba", "#rrggbb", "#rrggbbaa", or one of 22 names, ignoring
// ASCII case). Pure.

#include "Runtime/Foundation/Color/Color.h"

// On failure the result is false and the colour opaque white.
bool ParseColorString(const char* text, ColorRGBA32& color);
