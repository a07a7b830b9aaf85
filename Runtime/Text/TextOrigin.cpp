/*
 * Computes the starting point of a text block in two independent steps, anchoring in a rectangle
 * and then shifting x for alignment.
 */
#include "Runtime/Text/TextOrigin.h"

#include <cmath>

Vector2f GetTextOrigin(int anchor, bool pixelCorrect, float textHeight, const Rectf& rect)
{
    if (anchor < 0 || anchor > 8)
        return Vector2f(0, 0);
    const float columns[3] = {rect.x, rect.x + rect.width / 2, rect.x + rect.width};
    const float rows[3] = {rect.y, (rect.y + (rect.y + rect.height) - textHeight) / 2, rect.y + rect.height - textHeight};
    // Anchor 5 is column 2, row 1: in a rectangle at (10, 20) sized 100 x 50, text 30 high starts
    // at (110, 30).
    Vector2f origin(columns[anchor % 3], rows[anchor / 3]);
    // Halves round up, also below zero: -2.5 becomes -2.
    if (pixelCorrect)
        origin = Vector2f(std::floor(origin.x + 0.5f), std::floor(origin.y + 0.5f));
    return origin;
}

float GetAlignedTextX(float originX, float textWidth, int alignment, bool pixelCorrect)
{
    if (alignment == 1)
        return originX + (pixelCorrect ? std::floor(textWidth * 0.5f + 0.5f) : textWidth * 0.5f);
    return alignment == 2 ? originX + textWidth : originX;
}
