#pragma once
// The built-in low-pass unit (DSP_TYPE_LOWPASS): a resonant two-pole
// low-pass filter per channel. Parameters: 0 cutoff (10..22000 Hz, 5000),
// 1 resonance Q (1..10, 1).
//
// Threading: created and set on the main thread under the system lock;
// read on the mixer thread, which holds the same lock while it mixes.
#include "Kits/Sound/Types.h"

namespace ksound {

enum LowPassParameter
{
  LOWPASS_CUTOFF = 0,
  LOWPASS_RESONANCE = 1,
};

// The unit's description (its parameter records are static).
DSPDescription lowPassDescription();

}  // namespace ksound
