/*
 * Builds evaluation constants straight from given numbers, each record and array taken from the
 * builder's one allocator. StreamedWords encodes frames as the flat words that a ClipLayout
 * carries into MakeClip, and the resulting clip then goes to MakeMuscleConstant, which may ask it
 * for its curve count.
 */
#include "Runtime/Animation/Tests/ClipCompiler/ConstantBuilder.h"

#include <cstring>
#include <limits>
#include <map>

namespace cliptest
{
namespace
{
UInt32 FloatBits(float value)
{
    UInt32 bits;
    // Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000, not 1.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
} // namespace

std::vector<UInt32> StreamedWords(const std::vector<StreamedFrame>& frames, bool terminate)
{
    std::vector<UInt32> words;
    for (const StreamedFrame& frame : frames)
    {
        // A frame takes two words plus five per key, so one with two keys takes 12.
        words.push_back(FloatBits(frame.time));
        words.push_back(UInt32(frame.keys.size()));
        for (const StreamedKey& key : frame.keys)
            for (UInt32 word : {key.curve, FloatBits(key.c0), FloatBits(key.c1), FloatBits(key.c2), FloatBits(key.c3)})
                words.push_back(word);
    }
    if (terminate)
    {
        words.push_back(FloatBits(std::numeric_limits<float>::infinity()));
        words.push_back(0);
    }
    return words;
}

torvane::ValueArrayConstant* ConstantBuilder::Values(const std::vector<std::pair<UInt32, UInt32>>& idsAndKinds)
{
    std::vector<torvane::ValueConstant> values;
    std::map<UInt32, UInt32> nextIndex;
    for (const auto& [id, kind] : idsAndKinds)
    {
        // Triggers draw their index from the bool counter but keep their own kind in the record: a
        // bool, a trigger and a float get indices 0, 1 and 0.
        const UInt32 storage = kind == torvane::kTriggerType ? UInt32(torvane::kBoolType) : kind;
        values.push_back({id, 0, kind, nextIndex[storage]++});
    }
    auto* constant = New<torvane::ValueArrayConstant>();
    Fill(constant->m_ValueArray, values);
    return constant;
}

torvane::Clip* ConstantBuilder::MakeClip(const ClipLayout& layout)
{
    auto* clip = New<torvane::Clip>();
    Fill(clip->m_StreamedClip.data, layout.streamedWords);
    clip->m_StreamedClip.curveCount = layout.streamedCurveCount;
    torvane::DenseClip& dense = clip->m_DenseClip;
    // Counts are taken as given, not derived from the arrays, so the layout has to keep them in
    // step with its samples.
    dense.m_FrameCount = layout.denseFrameCount;
    dense.m_CurveCount = layout.denseCurveCount;
    dense.m_SampleRate = layout.denseSampleRate;
    dense.m_BeginTime = layout.denseBeginTime;
    Fill(dense.m_SampleArray, layout.denseSamples);
    Fill(clip->m_ConstantClip.data, layout.constants);
    return clip;
}

torvane::ClipMuscleConstant* ConstantBuilder::MakeMuscleConstant(torvane::Clip* clip,
                                                                 const std::vector<std::pair<int, int>>& bindings,
                                                                 const std::vector<torvane::ValueDelta>& pairs)
{
    auto* muscle = New<torvane::ClipMuscleConstant>();
    muscle->m_Clip.Set(clip);
    for (const auto& [binding, curve] : bindings)
        muscle->m_IndexArray[size_t(binding)] = curve;
    // The clip must be filled by now, since its curve count sizes the default pairs.
    Fill(muscle->m_ValueArrayDelta,
         pairs.empty() ? std::vector<torvane::ValueDelta>(size_t(clip->GetCurveCount())) : pairs);
    return muscle;
}
} // namespace cliptest
