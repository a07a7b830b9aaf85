#pragma once
// The 27 built-in reverb presets (rows 0 to 26) as the sound kit's reverb
// property records. Row 0 is "off"; a reverb component whose preset number
// is outside 0..26 uses its own values ("user").
//
// Threading: constant data, any thread.

#include "Kits/Sound/Types.h"

constexpr int kReverbPresetCount = 27;

inline bool IsReverbPreset(int preset)
{
    return preset >= 0 && preset < kReverbPresetCount;
}

// Row `preset` (0..26).
const ksound::ReverbProperties& GetReverbPreset(int preset);
