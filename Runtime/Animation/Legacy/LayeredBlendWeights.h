#pragma once
// The weights with which legacy states are blended into one target: layer
// precedence with normalisation. States come in blend order (highest layer
// first); consecutive participants of one layer form a group; a group takes
// as much of the weight left by the groups above as its weights add up to
// (all of it at 1 or more), and the results are normalised to sum to 1 (all
// 0 when they sum to 1e-4 or less). A lone state of weight 0.3 thus drives
// its targets fully.
//
// Threading: pure functions.
#include <cstddef>

#include "Runtime/Serialize/SerializeTypes.h"

class AnimationState;

// weights[k] for states[0..n): bit k of `mask` says whether state k takes part.
void ComputeLayeredBlendWeights(AnimationState* const* states, size_t n, UInt32 mask, float* weights);

// weights[k] over the whole list for target `target`: a state takes part
// when it has a clip, is enabled, weighs above 1e-4, blends (not additive)
// and has a bound curve for the target.
void ComputeLayeredBlendWeightsForTarget(AnimationState* const* states, size_t n, size_t target, float* weights);

// Whether a state blends at all: a clip, enabled, weight above 1e-4, of blend mode `blendMode`.
bool IsBlendingState(const AnimationState& state, int blendMode);
