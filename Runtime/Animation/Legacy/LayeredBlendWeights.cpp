/*
 * Turns the raw weights of a state list into blend weights that respect layers. Both public
 * functions run one template and differ only in how a state qualifies: by a mask bit, or by
 * testing the state and its bound curve for one target. The list must already be ordered by layer,
 * since groups are found by scanning forward.
 */
#include "Runtime/Animation/Legacy/LayeredBlendWeights.h"

#include <algorithm>

#include "Runtime/Animation/Legacy/AnimationState.h"

namespace layeredweights
{
// The shared rule; `takesPart(k)` says whether state k participates.
template<class TakesPart>
void ComputeWeights(AnimationState* const* states, size_t n, TakesPart takesPart, float* weights)
{
    for (size_t k = 0; k < n; ++k)
        weights[k] = takesPart(k) ? states[k]->GetWeight() : 0.0f;
    float remaining = 1.0f;
    size_t k = 0;
    while (k < n)
    {
        if (!takesPart(k))
        {
            ++k;
            continue;
        }
        // The group: participants of this layer up to the next participant of another.
        const int layer = states[k]->GetLayer();
        float sum = 0.0f;
        size_t end = k;
        for (; end < n; ++end)
        {
            if (!takesPart(end))
                continue;
            if (states[end]->GetLayer() != layer)
                break;
            sum += weights[end];
        }
        // Weights 0.6 on the upper layer and 1, 1 on the lower give scale 1 and 0.6 above, then
        // 0.4 / 2 = 0.2 for each below. Skipped states inside the group hold 0, so scaling them is
        // harmless.
        const float scale = remaining / std::max(sum, 1.0f);
        for (size_t j = k; j < end; ++j)
            weights[j] *= scale;
        remaining -= sum * remaining;
        // A group summing above 1 drives this negative; the negated test also turns NaN into 0.
        if (!(remaining > 0.0f))
            remaining = 0.0f;
        k = end;
    }
    float total = 0.0f;
    for (size_t j = 0; j < n; ++j)
        total += weights[j];
    const float normalise = total > 1e-4f ? 1.0f / total : 0.0f;
    for (size_t j = 0; j < n; ++j)
        weights[j] *= normalise;
}
} // namespace layeredweights

bool IsBlendingState(const AnimationState& state, int blendMode)
{
    return state.GetClip() != nullptr && state.IsEnabled() && state.GetWeight() > 1e-4f &&
           state.GetBlendMode() == blendMode;
}

void ComputeLayeredBlendWeights(AnimationState* const* states, size_t n, UInt32 mask, float* weights)
{
    layeredweights::ComputeWeights(states, n, [mask](size_t k) { return (mask >> k) & 1u; }, weights);
}

void ComputeLayeredBlendWeightsForTarget(AnimationState* const* states, size_t n, size_t target, float* weights)
{
    layeredweights::ComputeWeights(
        states, n,
        [states, target](size_t k) {
            AnimationState& state = *states[k];
            return IsBlendingState(state, 0) && state.GetBoundCurves() != nullptr && bool(state.GetBoundCurves()[target]);
        },
        weights);
}
