#pragma once
// The built-in effect units that System::createDSPByType makes, each a
// small deterministic filter run per channel of the mixer's format. Their
// parameter numbers and ranges are published (a value outside its range is
// refused with ERR_INVALID_PARAM):
//
//   DSP_TYPE_LOWPASS (3), DSP_TYPE_HIGHPASS (5): a resonant two-pole filter.
//     0 cutoff 10..22000 Hz (5000); 1 resonance Q 1..10 (1).
//   DSP_TYPE_ECHO (6): a feedback delay line.
//     0 delay 10..5000 ms (500); 1 decay ratio 0..1 (0.5); 2 max channels
//     0..16 (0, accepted, no effect); 3 dry mix 0..1 (1); 4 wet mix 0..1 (1).
//     An impulse comes back after the delay times the decay ratio, then
//     again after each further delay, times the ratio each time.
//   DSP_TYPE_DISTORTION (8): a soft clipper. 0 level 0..1 (0.5).
//   DSP_TYPE_CHORUS (12): three taps of a delay line, swept by one slow
//     sine 120 degrees apart. 0 dry mix 0..1 (0.5); 1..3 wet mix of tap 1..3
//     0..1 (0.5); 4 delay 0.1..100 ms (40); 5 rate 0..20 Hz (0.8); 6 depth
//     0..1 (0.03).
//   DSP_TYPE_SFXREVERB (17): early reflections and a late reverb of four
//     comb filters. Levels in millibels (-10000 is silence), times in seconds:
//     0 dry level -10000..0 (0); 1 room -10000..0 (-10000); 2 room HF
//     -10000..0 (0); 3 decay time 0.1..20 (1); 4 decay HF ratio 0.1..2 (0.5);
//     5 reflections -10000..1000 (-10000); 6 reflections delay 0..0.3 (0.02);
//     7 reverb -10000..2000 (0); 8 reverb delay 0..0.1 (0.04); 9 diffusion
//     0..100 (100); 10 density 0..100 (100); 11 HF reference 20..20000 Hz
//     (5000); 12 room LF -10000..0 (0); 13 LF reference 20..10000 Hz (250).
//     Room HF damps the wet signal; decay HF ratio, diffusion, density and
//     the LF values are kept and read back but do not shape the sound.
//
// Threading: created and set on the main thread under the system lock;
// read on the mixer thread, which holds the same lock while it mixes.
#include "Kits/Sound/Types.h"

namespace ksound {

enum SfxReverbParameter
{
  SFXREVERB_DRYLEVEL = 0,
  SFXREVERB_ROOM,
  SFXREVERB_ROOMHF,
  SFXREVERB_DECAYTIME,
  SFXREVERB_DECAYHFRATIO,
  SFXREVERB_REFLECTIONSLEVEL,
  SFXREVERB_REFLECTIONSDELAY,
  SFXREVERB_REVERBLEVEL,
  SFXREVERB_REVERBDELAY,
  SFXREVERB_DIFFUSION,
  SFXREVERB_DENSITY,
  SFXREVERB_HFREFERENCE,
  SFXREVERB_ROOMLF,
  SFXREVERB_LFREFERENCE,
  SFXREVERB_PARAMETER_COUNT
};

// The description of a built-in unit type (its parameter records are
// static); false for a type the kit does not build in.
bool builtInUnitDescription(DSPType type, DSPDescription* description);

// A 3D reverb's properties as the SFX reverb's parameters: what the global
// reverb unit runs with for the reverb the listener is in.
void reverbPropertiesToParameters(const ReverbProperties& properties, float parameters[SFXREVERB_PARAMETER_COUNT]);

}  // namespace ksound
