#pragma once
// AudioMixerRuntime: the live record of one mixer's processing graph. This
// is the part the mixer's own effects read on the mixer thread: one
// EffectInstance per effect of the mixer.
//
// Threading: built and changed on the main thread; the send effect reads its
// instance's wet level (written by the main thread without a lock, a single
// float) and keeps its ramp level on the mixer thread.

namespace ksound
{
class DSP;
class DSPConnection;
}

class AudioMixerRuntime
{
public:
    struct EffectInstance
    {
        ksound::DSP* dsp = nullptr;                       // null when it could not be made
        ksound::DSPConnection* wetConnection = nullptr;   // from the effect to the unit it feeds
        ksound::DSPConnection* dryConnection = nullptr;   // around the effect
        float wetLevel = 0.0f;                            // linear; 1 once the unit exists
        float sendRampLevel = 0.0f;                       // where a send's ramp ended last block
        float* sideChainBuffer = nullptr;                 // into the side-chain pool, or null
    };
};
