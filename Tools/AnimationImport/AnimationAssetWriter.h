#pragma once
// The data builder's `clip`, `avatar` and `controller` lines: an
// AnimationClip whose muscle clip holds streamed curves (positions keyed as
// given and joined by straight lines, turns sampled at the clip's rate,
// renderer material floats keyed as given and bound through the renderer's
// material binding), a
// generic or humanoid Avatar of a rig, and an AnimatorController of layers
// each running its own state machine, whose states play a clip or a blend
// tree of clips, each compiled by the animation module's compilers
// (Runtime/Animation/Tests/ClipCompiler) and written through the asset's own
// transfer. A controller's clip list holds references {0, local ID} to the
// clips of its file.
//
// Single-threaded (the object model's main thread).
#include "Tools/DataBuilder/DataDescription.h"

// The builder's writers (DataBuildContext's writeClip, writeAvatar, writeController).
bool WriteAnimationClip(const DescribedClip& clip, SerializedFileWriter& writer, std::string& error);
bool WriteAvatar(const DescribedAvatar& avatar, SerializedFileWriter& writer, std::string& error);
bool WriteAnimatorController(const DescribedController& controller, SerializedFileWriter& writer, std::string& error);
// The value of the described curve at `time` (seconds): a position's x, y, z,
// or a turn's angle in degrees in the first; held before the first key and
// after the last.
void SampleDescribedCurve(const DescribedClipCurve& curve, float time, float values[3]);
