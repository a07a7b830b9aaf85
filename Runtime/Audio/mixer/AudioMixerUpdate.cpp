// The per-frame evaluation of a mixer runtime: snapshot transitions,
// overrides, pushing changed values into the graph, and suspension.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "Kits/Sound/Channel.h"
#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

namespace
{
// The fast base-2 logarithm of 10.
constexpr float kLog2Of10 = 3.0f + 0.35947677f - 0.036480807f;

// Blends one value from its start to its target along the curve chosen by `type`. Halfway through
// (t = 0.5) the squared curve has covered 0.25 of the way, the square root about 0.71, and linear
// and smooth step 0.5. A type outside the list yields 0, whatever the two end values are.
float Transition(UInt32 type, float from, float to, float t)
{
    switch (type)
    {
    case kMixerTransitionLinear:
        return from + t * (to - from);
    case kMixerTransitionSmoothStep:
    {
        // The cubic turns back outside 0..1, so t is clamped first. At t = 0.25 the weight is
        // 0.1875 - 0.03125 = 0.15625, a slower start than linear.
        const float w = std::clamp(t, 0.0f, 1.0f);
        return from + (3.0f * w * w - 2.0f * w * w * w) * (to - from);
    }
    case kMixerTransitionSquared:
        return from + t * t * (to - from);
    case kMixerTransitionSquareRoot:
        return from + std::sqrt(t) * (to - from);
    case kMixerTransitionJumpAtStart:
        // Progress 0 still gives the old value; the first update that advances the transition
        // gives the new one.
        return t <= 1e-9f ? from : to;
    case kMixerTransitionJumpAtEnd:
        return t < 1.0f ? from : to;
    default:
        return 0.0f;
    }
}

// Fills currentValues in passes where the last writer wins: the snapshot's own curve for every
// value, then the values that have a curve of their own, then the exposed overrides. The changed
// flags come last because they must see the final result.
void EvaluateValues(const AudioMixerConstant& constant, AudioMixerRuntime& r)
{
    // The loops below run to valueCount, which is snapshot 0's count, so every snapshot needs at
    // least that many values.
    const SnapshotConstant& snapshot = constant.snapshots[UInt32(r.currentSnapshot)];
    const float* target = snapshot.values.data();
    const float t = r.transitionProgress;
    auto evaluate = [&](uint64_t i, UInt32 type) {
        // A value that does not move is copied without arithmetic. This avoids rounding, and two
        // equal infinities do not turn into NaN through to - from.
        r.currentValues[i] = r.fromValues[i] == target[i] ? target[i] : Transition(type, r.fromValues[i], target[i], t);
    };
    for (uint64_t i = 0; i < r.valueCount; ++i)
        evaluate(i, UInt32(snapshot.transitionType));
    // These values are computed again from fromValues and the target, not from the first pass's
    // result, so the two curves never compound.
    for (UInt32 j = 0; j < snapshot.transitionTypes.size(); ++j)
        evaluate(snapshot.transitionIndices[j], snapshot.transitionTypes[j]);
    // An override replaces the blended value while the transition runs on underneath; once it is
    // back at -inf, the next update shows the blend again.
    for (UInt32 p = 0; p < constant.exposedParameterIndices.size(); ++p)
        if (r.exposedOverrides[p] != -std::numeric_limits<float>::infinity())
            r.currentValues[constant.exposedParameterIndices[p]] = r.exposedOverrides[p];
    // appliedValues starts at -inf, so the first update flags every finite value and pushes the
    // whole state into the graph.
    for (uint64_t i = 0; i < r.valueCount; ++i)
        r.changedFlags[i] = r.currentValues[i] != r.appliedValues[i];
}

void StoreTargetGain(GroupFaderState& state, float gain)
{
    // Relaxed order is enough: the gain is a single float and no other data is published along
    // with it.
    std::atomic_ref<float>(state.targetGain).store(gain, std::memory_order_relaxed);
}

// A group's level is applied by the one unit of its chain that carries the
// apply-gain flag (its embedded fader, else its meter unit), ramped over a
// block. The group's channel-group volume stays as it is: setting it too
// would apply the level a second time (-6 dB heard as -12 dB).
void ApplyGroups(const AudioMixerConstant& constant, AudioMixerRuntime& r)
{
    for (UInt32 g = 0; g < constant.groups.size(); ++g)
    {
        const GroupConstant& group = constant.groups[g];
        if (r.changedFlags[group.volumeIndex])
        {
            const float gain = MixerDecibelToGain(r.currentValues[group.volumeIndex]);
            // Both states are tried, and the flag picks the one that takes the gain; the other
            // keeps its old target.
            for (GroupFaderState* state : {&r.meterStates[g], &r.faderStates[g]})
                if (state->flags & kGroupFaderApplyGain)
                    StoreTargetGain(*state, gain);
        }
        if (r.changedFlags[group.pitchIndex] && r.groupChannelGroups[g])
            CheckMixerKitCall(r.groupChannelGroups[g]->setPitch(r.currentValues[group.pitchIndex]));
    }
}

// The bypass rule of an effect at wet level `wet`: bypassable effects (the
// kit's, plug-ins) go off when silent or switched off; a send only while its
// level is 0; the other internal effects never.
void ApplyBypass(const AudioMixerConstant& constant, const EffectConstant& effect, ksound::DSP& dsp, float wet)
{
    // For example, a built-in effect at wet 0.5 in a group with bypassEffects is bypassed, while a
    // send at 0.5 in the same group keeps running, since a send counts as bypassable only at wet
    // 0.
    const bool off = wet == 0.0f || constant.groups[effect.groupConstantIndex].bypassEffects || effect.bypass;
    const bool bypassable = effect.type >= 0 || (effect.type == kMixerEffectSend && wet == 0.0f);
    const bool bypass = off && bypassable;
    bool current = false;
    CheckMixerKitCall(dsp.getBypass(&current));
    if (current != bypass)
        CheckMixerKitCall(dsp.setBypass(bypass));
}

// Needs an existing unit and a valid wet level index, both of which ApplyEffects tests before
// calling. At -6 dB the wet connection gets about 0.501 and the dry one about 0.499.
void ApplyWetLevel(const AudioMixerConstant& constant, AudioMixerRuntime& r, UInt32 k)
{
    const EffectConstant& effect = constant.effects[k];
    AudioMixerRuntime::EffectInstance& instance = r.effectInstances[k];
    const float wet = MixerDecibelToGain(r.currentValues[effect.wetMixLevelIndex]);
    std::atomic_ref<float>(instance.wetLevel).store(wet, std::memory_order_relaxed);
    if (instance.wetConnection)
    {
        CheckMixerKitCall(instance.wetConnection->setMix(wet));
        // The dry share is simply what the wet level leaves.
        if (instance.dryConnection)
            CheckMixerKitCall(instance.dryConnection->setMix(1.0f - wet));
    }
    // Comes after the new wet level is known, because reaching or leaving 0 can switch the bypass
    // state.
    ApplyBypass(constant, effect, *instance.dsp, wet);
}

void ApplyEffects(const AudioMixerConstant& constant, AudioMixerRuntime& r)
{
    for (UInt32 k = 0; k < constant.effects.size(); ++k)
    {
        const EffectConstant& effect = constant.effects[k];
        ksound::DSP* dsp = r.effectInstances[k].dsp;
        if (!dsp)
            continue;
        // The index test must come first: kMixerNoIndex is no valid subscript for changedFlags.
        if (effect.wetMixLevelIndex != kMixerNoIndex && r.changedFlags[effect.wetMixLevelIndex])
            ApplyWetLevel(constant, r, k);
        // The position j in parameterIndices is itself the unit's parameter number, so the order
        // of that list must match the unit's parameters.
        for (UInt32 j = 0; j < effect.parameterIndices.size(); ++j)
            if (r.changedFlags[effect.parameterIndices[j]])
                CheckMixerKitCall(dsp->setParameter(int(j), r.currentValues[effect.parameterIndices[j]]));
    }
}

// Playing channels keep the mixer awake whatever its level. Without them it is suspended once the
// measured level is strictly below the threshold and the countdown stands at 0.
void DecideSuspension(AudioMixerRuntime& r, float thresholdPower)
{
    // Group 0 is the master, so the recursive search covers the groups below it as well.
    if (HasPlayingChannels(r.groupChannelGroups[0]))
    {
        SetMixerSuspended(r, false);
        return;
    }
    GroupFaderState& master = MixerSuspensionMeter(r);
    const float level = std::atomic_ref<float>(master.level).load(std::memory_order_relaxed);
    std::atomic_ref<int32_t> countdown(master.suspendCountdown);
    if ((master.flags & kGroupFaderMeasureLevel) && thresholdPower > level &&
        countdown.load(std::memory_order_relaxed) == 0)
    {
        // With -1 the test above for 0 fails, so the suspension is not repeated on each idle
        // update.
        countdown.store(-1, std::memory_order_relaxed);
        SetMixerSuspended(r, true);
    }
}
} // namespace

// ApplyEffects revisits a bypass state only when the wet level changes. After a change to a bypass
// flag alone, this call brings the units in line, using the stored wet levels.
void ApplyEffectBypassStates(const AudioMixerConstant& constant, AudioMixerRuntime& r)
{
    for (UInt32 k = 0; k < constant.effects.size(); ++k)
        if (ksound::DSP* dsp = r.effectInstances[k].dsp)
            ApplyBypass(constant, constant.effects[k], *dsp, r.effectInstances[k].wetLevel);
}

float MixerFastPow2(float y)
{
    // Values come from downloaded mixers: whatever they hold (NaN included)
    // stays inside the float's exponent range.
    if (!(y >= -127.0f))
        y = -127.0f;
    else if (y > 127.0f)
        y = 127.0f;
    // Splits y into a whole part, which becomes the float's exponent, and a fraction in 0..1, for
    // which a quadratic stands in for 2^f. For y = 3.5 that is 1.4206 * 8 = 11.36, against an
    // exact 11.31.
    const float whole = std::floor(y);
    const float f = y - whole;
    // The clamp above keeps this in 0..254. 255 would encode infinity or NaN, and 0 makes the
    // scale, and so the result, exactly 0.
    const int exponent = int(whole) + 127;
    const uint32_t bits = uint32_t(exponent) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return (1.0f + 0.6822701f * f + 0.31772992f * f * f) * scale;
}

float MixerDecibelToGain(float decibels)
{
    // The exact 0 matters: the bypass rule compares the wet level with 0.0f. Above this limit -20
    // dB, for example, gives about 0.1005.
    if (decibels <= -80.0f)
        return 0.0f;
    return MixerFastPow2(std::max(decibels * 0.05f * kLog2Of10, -127.0f));
}

// Unlike the gain, this has no cut-off at -80 dB. -30 dB gives about 0.001.
float MixerDecibelToPower(float decibels)
{
    return MixerFastPow2(std::max(decibels * 0.1f * kLog2Of10, -127.0f));
}

void UpdateAudioMixerRuntime(const AudioMixerConstant& constant, AudioMixerRuntime& r, ksound::System*,
                             float deltaTime, float thresholdPower)
{
    // A duration of 0 or less jumps straight to the target and avoids the division. With 0.5 s and
    // frames of 0.02 s, progress grows by 0.04 per update.
    if (r.transitionDuration <= 0.0f)
        r.transitionProgress = 1.0f;
    else
        r.transitionProgress = std::min(r.transitionProgress + deltaTime / r.transitionDuration, 1.0f);
    EvaluateValues(constant, r);
    ApplyGroups(constant, r);
    ApplyEffects(constant, r);
    // Must follow EvaluateValues, which compares with the previous copy. A value counts as applied
    // even if its kit call failed, so it is not pushed again until it changes.
    std::copy_n(r.currentValues, r.valueCount, r.appliedValues);
    DecideSuspension(r, thresholdPower);
}

// The index is stored unchecked and later used as an unsigned subscript, so the caller must keep
// it in range.
void SetTargetSnapshot(AudioMixerRuntime& r, int snapshotIndex, float duration)
{
    if (snapshotIndex != r.currentSnapshot)
    {
        // Starting from the current values lets a transition be redirected midway without a jump.
        // Active overrides are part of these values and so become starting points too.
        std::copy_n(r.currentValues, r.valueCount, r.fromValues);
        r.transitionProgress = 0.0f;
        r.currentSnapshot = snapshotIndex;
    }
    // Progress is kept when the target stays the same: at 0.5, a new duration of 2 s leaves 1 s to
    // run.
    r.transitionDuration = duration;
}

// Searches the group's own channels, then its child groups depth first, and stops at the first
// playing one. A query that fails counts as not playing.
bool HasPlayingChannels(ksound::ChannelGroup* group)
{
    if (!group)
        return false;
    int channels = 0;
    if (group->getNumChannels(&channels) == ksound::OK)
        for (int i = 0; i < channels; ++i)
        {
            ksound::Channel channel;
            bool playing = false;
            if (group->getChannel(i, &channel) == ksound::OK && channel.isPlaying(&playing) == ksound::OK && playing)
                return true;
        }
    int children = 0;
    if (group->getNumGroups(&children) != ksound::OK)
        return false;
    for (int i = 0; i < children; ++i)
    {
        ksound::ChannelGroup* child = nullptr;
        if (group->getGroup(i, &child) == ksound::OK && HasPlayingChannels(child))
            return true;
    }
    return false;
}

GroupFaderState& MixerSuspensionMeter(AudioMixerRuntime& r)
{
    const bool masterHasEmbeddedFader = !(r.meterStates[0].flags & kGroupFaderApplyGain);
    return masterHasEmbeddedFader ? r.faderStates[0] : r.meterStates[0];
}

void SetMixerSuspended(AudioMixerRuntime& r, bool suspend)
{
    ksound::DSP* head = nullptr;
    if (!r.groupChannelGroups[0] || r.groupChannelGroups[0]->getDSPHead(&head) != ksound::OK || !head)
        return;
    bool active = false;
    CheckMixerKitCall(head->getActive(&active));
    if (active && !suspend)
    {
        ksound::System* system = nullptr;
        int rate = 0;
        if (CheckMixerKitCall(head->getSystemObject(&system)) && system)
            CheckMixerKitCall(system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
        // The countdown is set to the output rate, one second's worth of samples. If the rate
        // can't be read it stays 0, which allows suspension without a wait.
        std::atomic_ref<int32_t>(MixerSuspensionMeter(r).suspendCountdown).store(rate, std::memory_order_relaxed);
    }
    CheckMixerKitCall(head->setActive(!suspend));
}
