#pragma once
// The engine-wide shader vectors that no material sets: the time in several
// forms, the frame delta, and the constants of the active colour space. They
// are written once when graphics start and again as each camera sets up its
// shader values. Any colour space other than linear (the unset one, -1,
// included) takes the gamma constants, all of them alike.
// Threading: main thread (writes the current device's built-in values).
#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"

struct BuiltinTimeAndColorVectors
{
    BuiltinVector time, sinTime, cosTime, piTime, deltaTime;
    BuiltinVector colorSpaceGrey, colorSpaceDouble, colorSpaceLuminance, lightGammaCorrectionConsts,
        colorSpaceDielectricSpec;
};

// t: seconds; deltaTime and smoothDeltaTime: seconds, each clamped to
// [0.005, 0.2] first.
BuiltinTimeAndColorVectors ComputeBuiltinTimeAndColorVectors(float t, float deltaTime, float smoothDeltaTime,
                                                           ColorSpace colorSpace);

// time: seconds, or negative for the time manager's time since the level
// was loaded. Writes "_Time", "_SinTime", "_CosTime", "_PiTime",
// "kyvex_DeltaTime" and the five colour-space vectors on GetGfxDevice();
// nothing without a device.
void SetBuiltinTimeAndColorValues(float time);
