#pragma once
// In-memory constants for the tests of the evaluation routines, laid out
// directly (no curves to compile): value constants from (ID, kind) lists,
// Clip records from raw streamed words, dense tables and constant arrays,
// and muscle constants naming the clip's curves for the generic bindings.
// Everything comes from the builder's own chained allocator and lives as
// long as the builder.
//
// Threading: one thread per builder.
#include <utility>
#include <vector>

#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Animation/Runtime/ClipMuscle.h"

namespace cliptest
{
struct StreamedKey
{
    UInt32 curve;
    float c0, c1, c2, c3;  // value ((c0 u + c1) u + c2) u + c3 from the frame time
};
struct StreamedFrame
{
    float time;
    std::vector<StreamedKey> keys;
};
// The word stream of the frames in order, then the terminating frame at
// +infinity (no keys) unless `terminate` is false.
std::vector<UInt32> StreamedWords(const std::vector<StreamedFrame>& frames, bool terminate = true);

struct ClipLayout
{
    std::vector<UInt32> streamedWords;
    UInt32 streamedCurveCount = 0;
    SInt32 denseFrameCount = 0;
    UInt32 denseCurveCount = 0;
    float denseSampleRate = 30.0f;
    float denseBeginTime = 0.0f;
    std::vector<float> denseSamples;  // frame-major
    std::vector<float> constants;
};

class ConstantBuilder
{
public:
    torvane::memory::ChainedAllocator& Allocator() { return m_Allocator; }

    // One ValueConstant per (ID, kind), indices numbered per storage kind
    // (bool and trigger share one numbering).
    torvane::ValueArrayConstant* Values(const std::vector<std::pair<UInt32, UInt32>>& idsAndKinds);
    torvane::Clip* MakeClip(const ClipLayout& layout);
    // A muscle constant over `clip`: the (binding, curve) pairs in its index
    // array, the start/stop value pairs (one per curve; the clip's curve
    // count of zero pairs when empty).
    torvane::ClipMuscleConstant* MakeMuscleConstant(torvane::Clip* clip, const std::vector<std::pair<int, int>>& bindings,
                                                    const std::vector<torvane::ValueDelta>& pairs = {});

    template<class T>
    T* New()
    {
        return torvane::memory::NewRecord<T>(m_Allocator);
    }
    template<class T>
    void Fill(OffsetPtrArray<T>& array, const std::vector<T>& values)
    {
        array.Resize(UInt32(values.size()), m_Allocator);
        for (size_t i = 0; i < values.size(); ++i)
            array[i] = values[i];
    }

private:
    torvane::memory::ChainedAllocator m_Allocator;
};
} // namespace cliptest
