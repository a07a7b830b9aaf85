#pragma once
// The conversion of colour channels between gamma and linear space that
// materials and property blocks apply to gamma-flagged properties when the
// player renders in linear colour space. 32-bit float arithmetic with powf;
// the exponents are the engine's own (LinearToGamma uses 0.41666, not the
// float nearest 1/2.4), so values stored by one side read back the same on
// the other. Alpha is never converted.
//
// Threading: pure functions; IsLinearColorSpace reads the active colour space.

// c <= 0.04045 (negatives too): c / 12.92; c < 1: ((c + 0.055) / 1.055)^2.4;
// c >= 1 (HDR): c^2.2.
float GammaToLinear(float value);
// v <= 0: 0; v <= 0.0031308: v * 12.92; v < 1: 1.055 * v^0.41666 - 0.055;
// v >= 1: v^0.45454547.
float LinearToGamma(float value);
bool IsLinearColorSpace();
// Red, green and blue of `color` in place.
void GammaToLinearRGB(float color[4]);
void LinearToGammaRGB(float color[4]);
