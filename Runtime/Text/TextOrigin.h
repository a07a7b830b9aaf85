#pragma once
// Where laid-out text starts when it is placed in a rectangle: the anchor
// (0-8: upper, middle, lower rows of left, centre, right) picks the column
// from the rectangle's width and the row from the text's height. Layout
// space is y-down. Pixel-correct text starts on whole pixels, rounded with
// floor(v + 0.5). Pure.

#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"

// textHeight: the laid-out text's bounds height; other anchors give (0, 0).
Vector2f GetTextOrigin(int anchor, bool pixelCorrect, float textHeight, const Rectf& rect);
// The x where text aligned in a box starts, from the box origin's x and the
// text's width: centre alignment (1) adds half the width (whole pixels when
// pixel correct), right (2) the width, others nothing.
float GetAlignedTextX(float originX, float textWidth, int alignment, bool pixelCorrect);
