#pragma once
// AudioCustomFilter: the native side of a script behaviour that filters
// audio (its script defines OnAudioFilterRead). It owns one custom unit of
// the sound kit whose read callback hands each block of samples passing
// through the audio source or listener on the same game object to the
// script, on the kit's mixer thread, through the pinned arrays of the
// audio manager's ScriptSampleBuffers. The unit carries the filter as user
// data; the audio source that plays through the unit and the listener that
// uses it mark themselves here, so that one script filter serves only one
// of them, and the audio manager keeps the unit's bypass state across a
// restart of the sound system.
//
// Whenever the script does not rewrite a block (its behaviour disabled, no
// managed object, an exception) the block passes unchanged. A new unit
// starts bypassed until its source or listener enables it.
//
// Threading: made, changed and destroyed on the main thread; the read
// callback runs on the mixer thread under the buffers' dspLock. The kit's
// unit release waits until the mixer is not running the unit, so a filter
// destroyed while its script runs goes only after that block.

#include <atomic>

#include "Kits/Sound/Result.h"

namespace ksound
{
class DSP;
struct DSPState;
}

class AudioListener;
class AudioSource;
class Behaviour;

class AudioCustomFilter
{
public:
    AudioCustomFilter() = default;   // no behaviour and no unit (tests of the chains)
    explicit AudioCustomFilter(Behaviour& behaviour);
    virtual ~AudioCustomFilter();

    // The unit, made first when missing (null with audio off or a refusal).
    ksound::DSP* GetOrCreateCustomDSP();
    ksound::DSP* GetCustomDSP() const { return m_DSP; }
    void CreateCustomDSP();
    // Stops the owning source, then releases the unit (waiting for a block
    // that runs it to end).
    void ReleaseCustomDSP();

    Behaviour* GetBehaviour() const { return m_Behaviour; }
    bool IsInCallback() const { return inCallback.load(); }

    // The unit's read callback (mixer thread): the block through the
    // script, or unchanged (common channels copied, the rest silent).
    static ksound::Result CustomFilterRead(ksound::DSPState* state, float* in, float* out, unsigned length,
                                           int inChannels, int outChannels);

    AudioSource* owningSource = nullptr;       // set and cleared by the source
    AudioListener* owningListener = nullptr;   // set by the listener
    bool m_SavedBypassState = false;

private:

    ksound::DSP* m_DSP = nullptr;              // owned
    Behaviour* m_Behaviour = nullptr;          // the script behaviour (not owned)
    std::atomic<bool> inCallback{false};       // while the read callback runs
};
