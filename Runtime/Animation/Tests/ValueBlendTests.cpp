/*
 * Checks the value blending routines against results worked out by hand, then against themselves.
 * The fixture builds small value arrays with a single value of each kind, so the tests read slot
 * 0. The mixer tests accumulate weighted inputs into a sum, its weights and a touched mask, then
 * finish against optional defaults. The layer tests blend one array over a base taken from the
 * defaults or the output, as the unwritten mask says. The last tests compare float bits: four
 * rotations or dots at once against one at a time, and job threads against one thread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/ValueBlend.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/ConstantBuilder.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"

using namespace torvane;
using math::float4;

namespace
{
const float4 kNoRotation{0, 0, 0, 1};
// Sine and cosine of 45 degrees. A quaternion holds half its turn, so {0, k, 0, k} with this k
// turns 90 degrees about y.
const float kHalfSqrt2 = 0.70710678f;

void ExpectFloat4Near(const float4& actual, const float4& expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// One value of each blended kind: int, float, position, quaternion, scale.
class ValueBlendTest : public testing::Test
{
protected:
    // Must stay ahead of the next two members: initialisers run in declaration order, and both of
    // those call the builder.
    cliptest::ConstantBuilder builder;
    memory::Allocator& allocator = builder.Allocator();
    const ValueArrayConstant* constant = builder.Values(
        {{1, kInt32Type}, {2, kFloatType}, {3, kPositionType}, {4, kQuaternionType}, {5, kScaleType}, {6, kBoolType}});

    ValueArray* Values() { return CreateValueArray(*constant, allocator); }
    ValueArrayMask* Mask(bool value)
    {
        ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
        SetValueArrayMask(*mask, value);
        return mask;
    }

    // The mixer: touched cleared, each input accumulated, finished with the defaults.
    struct Input
    {
        ValueArray* values;
        float weight;
    };
    // Uses a full mask, so every kind in each input takes part. The order of the inputs matters to
    // ints, where a tie goes to the earlier one.
    ValueArray* Mix(const std::vector<Input>& inputs, const ValueArray* defaults, ValueArrayMask** touchedOut = nullptr)
    {
        ValueArray* sum = Values();
        ValueArrayMask* touched = Mask(false);
        ValueArrayWeights* sums = CreateValueArrayWeights(*constant, allocator);
        ValueArrayMask* all = Mask(true);
        for (const Input& input : inputs)
            AccumulateValueArray(*sum, *sums, *touched, *input.values, *all, input.weight);
        FinishValueArrayBlend(*sum, *touched, *sums, defaults);
        if (touchedOut)
            *touchedOut = touched;
        return sum;
    }
    ValueArray* WithFloat(float value)
    {
        ValueArray* values = Values();
        values->m_FloatValues[0] = value;
        return values;
    }
    ValueArray* WithInt(SInt32 value)
    {
        ValueArray* values = Values();
        values->m_IntValues[0] = value;
        return values;
    }
    ValueArray* WithQuaternion(const float4& q)
    {
        ValueArray* values = Values();
        values->m_QuaternionValues[0] = q;
        return values;
    }
};
} // namespace

TEST_F(ValueBlendTest, MixerAveragesFloatsAndCompletesFromTheDefaults)
{
    struct Case
    {
        std::vector<std::pair<float, float>> inputs;  // value, weight
        std::optional<float> defaultValue;
        float expected;
    };
    // Weights that add up to 1 leave the defaults no share, so the first two rows agree. At weight
    // 0.25 the default fills the other 0.75: 2 * 0.25 + 10 * 0.75 = 8. Without defaults the sum
    // stays unscaled at 2 * 0.25 = 0.5, and at weight 0 the default is the whole result.
    for (const Case& c : {Case{{{2, 0.5f}, {4, 0.5f}}, std::nullopt, 3.0f}, Case{{{2, 0.5f}, {4, 0.5f}}, 10.0f, 3.0f},
                          Case{{{2, 0.25f}}, 10.0f, 8.0f}, Case{{{2, 0.25f}}, std::nullopt, 0.5f},
                          Case{{{2, 0.0f}}, 10.0f, 10.0f}})
    {
        std::vector<Input> inputs;
        for (auto [value, weight] : c.inputs)
            inputs.push_back({WithFloat(value), weight});
        ValueArray* defaults = c.defaultValue ? WithFloat(*c.defaultValue) : nullptr;
        EXPECT_FLOAT_EQ(Mix(inputs, defaults)->m_FloatValues[0], c.expected);
    }
}

TEST_F(ValueBlendTest, MixerIntsTakeTheHeaviestEarliestInput)
{
    ValueArray* defaults = WithInt(99);
    // 3 and 5 tie at 0.6 and the earlier one stays, so a later input must be strictly heavier to
    // win. Ints are picked, not averaged.
    ValueArray* sum = Mix({{WithInt(3), 0.6f}, {WithInt(8), 0.3f}, {WithInt(5), 0.6f}}, defaults);
    EXPECT_EQ(sum->m_IntValues[0], 3);
    EXPECT_EQ(Mix({{WithInt(3), 0.0f}}, defaults)->m_IntValues[0], 3);  // the first touch beats the -1 start
}

TEST_F(ValueBlendTest, UntouchedValuesStayAsTheyWere)
{
    ValueArray* defaults = WithFloat(10);
    defaults->m_PositionValues[0] = float4{5, 5, 5, 0};
    ValueArray* input = WithFloat(2);
    ValueArrayMask* onlyFloat = Mask(false);
    onlyFloat->m_FloatValues[0] = true;

    ValueArray* sum = Values();
    // A marker that neither the input nor the defaults hold: 7 at the end shows that finishing
    // neither completed the slot from the default 5 nor cleared it.
    sum->m_PositionValues[0] = float4{7, 7, 7, 7};
    ValueArrayMask* touched = Mask(false);
    ValueArrayWeights* sums = CreateValueArrayWeights(*constant, allocator);
    AccumulateValueArray(*sum, *sums, *touched, *input, *onlyFloat, 0.25f);
    FinishValueArrayBlend(*sum, *touched, *sums, defaults);
    EXPECT_FLOAT_EQ(sum->m_FloatValues[0], 8.0f);
    EXPECT_EQ(sum->m_PositionValues[0], (float4{7, 7, 7, 7}));
    EXPECT_FALSE(touched->m_PositionValues[0]);
    EXPECT_EQ(sum->m_QuaternionValues[0], kNoRotation);
}

TEST_F(ValueBlendTest, MixerQuaternionsJoinTheHemisphereOfTheSum)
{
    // 0.3 identity, 0.3 and 0.2 of a quarter turn about y (the last given
    // as its negative), 0.2 left to the identity default: an eighth turn.
    const float4 quarter{0, kHalfSqrt2, 0, kHalfSqrt2};
    ValueArray* defaults = Values();
    // The negated quarter turn has a negative dot with the sum so far, so it is flipped before it
    // is added. The sum with the default is then (0, 0.354, 0, 0.854), which normalises to the
    // sine and cosine of 22.5 degrees. Unflipped, it would cancel part of the second input and
    // leave a turn of only about 14 degrees.
    ValueArray* sum = Mix({{WithQuaternion(kNoRotation), 0.3f}, {WithQuaternion(quarter), 0.3f},
                           {WithQuaternion(-quarter), 0.2f}},
                          defaults);
    ExpectFloat4Near(sum->m_QuaternionValues[0], float4{0, 0.38268343f, 0, 0.92387953f});
}

// An override moves the base toward the layer: x = 1 + (4 - 1) * 0.25 = 1.75, float = 1 + (3 - 1)
// * 0.25 = 1.5. An additive layer adds its weighted value: x = 1 + 4 * 0.25 = 2, float = 1 + 3 *
// 0.25 = 1.75. At weight 1 the override is the layer itself.
TEST_F(ValueBlendTest, LayersOverrideAndAdd)
{
    struct Case
    {
        bool additive;
        float weight;
        bool unwritten;  // base from the defaults, else from the output
        float4 position;
        float floatValue;
    };
    // Base position (1, 1, 1), layer (4, 5, 6); base float 1, layer 3.
    for (const Case& c : {Case{false, 0.25f, true, {1.75f, 2, 2.25f, 0}, 1.5f},
                          Case{true, 0.25f, true, {2, 2.25f, 2.5f, 0}, 1.75f},
                          Case{false, 0.25f, false, {1.75f, 2, 2.25f, 0}, 1.5f},
                          Case{false, 1.0f, true, {4, 5, 6, 0}, 3.0f}, Case{true, 1.0f, false, {5, 6, 7, 0}, 4.0f}})
    {
        ValueArray* defaults = Values();
        ValueArray* output = Values();
        (c.unwritten ? defaults : output)->m_PositionValues[0] = float4{1, 1, 1, 0};
        (c.unwritten ? defaults : output)->m_FloatValues[0] = 1.0f;
        ValueArray* layer = Values();
        layer->m_PositionValues[0] = float4{4, 5, 6, 0};
        layer->m_FloatValues[0] = 3.0f;
        ValueArrayMask* unwritten = Mask(c.unwritten);
        BlendValueArrayLayer(*defaults, *layer, *Mask(true), c.additive, *output, *unwritten, c.weight);
        ExpectFloat4Near(output->m_PositionValues[0], c.position);
        EXPECT_FLOAT_EQ(output->m_FloatValues[0], c.floatValue);
        // The blend clears the mask for what it wrote, so a further layer would build on the
        // output and not on the defaults.
        EXPECT_FALSE(unwritten->m_PositionValues[0]);
    }
}

// An int cannot be blended part way, so the layer's value replaces the base outright. The row at
// exactly 0.5 pins the boundary: the base 3 stays.
TEST_F(ValueBlendTest, IntLayersSwitchOnlyAboveHalfWeight)
{
    for (auto [weight, expected] : {std::pair{0.5f, 3}, std::pair{0.51f, 8}, std::pair{1.0f, 8}})
    {
        ValueArray* output = WithInt(3);
        BlendValueArrayLayer(*Values(), *WithInt(8), *Mask(true), false, *output, *Mask(false), weight);
        EXPECT_EQ(output->m_IntValues[0], expected) << weight;
    }
}

TEST_F(ValueBlendTest, LayerQuaternions)
{
    const float4 base{0, kHalfSqrt2, 0, kHalfSqrt2};
    const float4 layerQ{kHalfSqrt2, 0, 0, kHalfSqrt2};
    // Additive of weight 1: base x q.
    ValueArray* output = Values();
    // The turns are about different axes, so the order of the product shows: swapped operands
    // would flip the sign of z.
    BlendValueArrayLayer(*WithQuaternion(base), *WithQuaternion(layerQ), *Mask(true), true, *output, *Mask(true), 1.0f);
    ExpectFloat4Near(output->m_QuaternionValues[0], math::QuatMul(base, layerQ));
    // Override half way from the identity to a quarter turn given in the
    // other hemisphere: an eighth turn the same way.
    ValueArray* half = Values();
    // The dot of the identity and -base is about -0.707, so the layer is negated before the blend.
    // Without that the average would be (0, -0.354, 0, 0.146), three eighths of a turn the other
    // way.
    BlendValueArrayLayer(*Values(), *WithQuaternion(-base), *Mask(true), false, *half, *Mask(true), 0.5f);
    ExpectFloat4Near(half->m_QuaternionValues[0], float4{0, 0.38268343f, 0, 0.92387953f});
}

TEST_F(ValueBlendTest, DifferencesForAdditiveAndLoopingClips)
{
    const float4 quarter{0, kHalfSqrt2, 0, kHalfSqrt2};
    ValueArray* reference = WithQuaternion(quarter);
    reference->m_FloatValues[0] = 1.0f;
    reference->m_PositionValues[0] = float4{1, 2, 3, 0};
    reference->m_IntValues[0] = 5;
    ValueArray* values = WithQuaternion(quarter);
    values->m_FloatValues[0] = 4.0f;
    values->m_PositionValues[0] = float4{2, 2, 2, 0};
    values->m_IntValues[0] = 9;
    // The result replaces values, as values minus reference: float 4 - 1 = 3, position (2 - 1, 2 -
    // 2, 2 - 3). Equal rotations leave the identity. The int is not subtracted and stays 9.
    SubtractValueArray(*reference, *values, *Mask(true));
    EXPECT_FLOAT_EQ(values->m_FloatValues[0], 3.0f);
    ExpectFloat4Near(values->m_PositionValues[0], float4{1, 0, -1, 0});
    ExpectFloat4Near(values->m_QuaternionValues[0], kNoRotation);
    EXPECT_EQ(values->m_IntValues[0], 9);

    // Half of the difference a - b: a quarter turn less none, so an eighth.
    ValueArray* a = WithQuaternion(quarter);
    a->m_FloatValues[0] = 3.0f;
    ValueArray* b = WithFloat(1.0f);
    ValueArray* looped = WithFloat(10.0f);
    // Adds weight * (a - b) on top of what looped already holds: 10 + 0.5 * (3 - 1) = 11. Both b
    // and looped hold the identity rotation, so the rotation that results is the scaled difference
    // alone.
    AddValueArrayDifference(*a, *b, *looped, *Mask(true), 0.5f);
    EXPECT_FLOAT_EQ(looped->m_FloatValues[0], 11.0f);
    // The expected value halves just the vector part before normalising: (0, 0.354, 0, 0.707)
    // becomes (0, 0.447, 0, 0.894), a turn of about 53 degrees and not exactly 45.
    const float4 eighth = math::QuatNormalize(float4{0, 0.5f * kHalfSqrt2, 0, kHalfSqrt2});
    ExpectFloat4Near(looped->m_QuaternionValues[0], eighth);
}

TEST_F(ValueBlendTest, RotationsTooShortToNormaliseBecomeTheIdentity)
{
    const float4 zero{0, 0, 0, 0};
    // All-zero weights and no defaults; a zero quaternion from data.
    ExpectFloat4Near(Mix({{WithQuaternion(float4{0, 1, 0, 0}), 0.0f}}, nullptr)->m_QuaternionValues[0], kNoRotation, 0);
    // Full weight does not help here: the sum still has no length, and dividing by it would give
    // NaN lanes.
    ExpectFloat4Near(Mix({{WithQuaternion(zero), 1.0f}}, nullptr)->m_QuaternionValues[0], kNoRotation, 0);
    // A zero-length difference and a zero value.
    ValueArray* values = WithQuaternion(zero);
    SubtractValueArray(*WithQuaternion(kNoRotation), *values, *Mask(true));
    EXPECT_EQ(values->m_QuaternionValues[0], kNoRotation);
    ValueArray* looped = Values();
    AddValueArrayDifference(*WithQuaternion(zero), *WithQuaternion(zero), *looped, *Mask(true), 0.5f);
    EXPECT_EQ(looped->m_QuaternionValues[0], kNoRotation);
    ValueArray* layered = Values();
    BlendValueArrayLayer(*WithQuaternion(zero), *WithQuaternion(zero), *Mask(true), false, *layered, *Mask(true), 0.5f);
    EXPECT_EQ(layered->m_QuaternionValues[0], kNoRotation);
    ValueArray* added = Values();
    BlendValueArrayLayer(*WithQuaternion(kNoRotation), *WithQuaternion(zero), *Mask(true), true, *added, *Mask(true), 0.0f);
    EXPECT_EQ(added->m_QuaternionValues[0], kNoRotation);
}

namespace
{
// Rotation pairs (base, layer) at the edges of BlendLayerRotation: the
// hemisphere boundary either side of zero, signed zeros, results too
// short to normalise, and lanes that are not finite.
struct RotationPair
{
    float4 base;
    float4 layer;
};
const float kInfinity = INFINITY;
// Dots of +0 and -0 compare equal but differ in the sign bit, which matters to code that picks the
// hemisphere by that bit. In the last row 1e8 + 1 rounds back to 1e8, so the dot is 1 when added
// from left to right, but 2 when x + z and y + w are added first.
const RotationPair kRotationEdges[] = {
    {{0.1f, 0.2f, -0.3f, 0.927f}, {0.3f, -0.1f, 0.2f, 0.927f}},        // one hemisphere
    {{0.1f, 0.2f, -0.3f, 0.927f}, {-0.3f, 0.1f, -0.2f, -0.927f}},      // the other
    {{0, 0, 0, 1}, {1, 0, 0, 0}},                                      // dot exactly +0
    {{0, 0, 0, 1}, {-1, -0.0f, -0.0f, -0.0f}},                         // dot exactly -0
    {{1e-20f, 0, 0, 1}, {-1, 0, 0, 0}},                                // dot just below 0
    {{-0.0f, 0.6f, 0, 0.8f}, {0, 0.6f, -0.0f, -0.8f}},                 // other hemisphere, signed zeros
    {{0, 0, 0, 1}, {0, 0, 0, 0}},                                      // a zero layer
    {{0, 0, 0, 0}, {0, 0, 0, 0}},                                      // nothing to normalise
    {{1e-7f, 0, 0, 0}, {1e-7f, 0, 0, 0}},                              // too short to normalise
    {{0, 0, 0, 1}, {1e-30f, 0, 0, 0}},                                 // subnormal products
    {{0, 0, 0, 1}, {NAN, 0, 0, 1}},                                    // not a number
    {{0, 0, 0, 1}, {kInfinity, 0, 0, 1}},                              // infinite
    {{1e19f, 0, 0, 1e19f}, {1e19f, 0, 0, 1e19f}},                      // length squared overflows
    {{1e8f, 1, -1e8f, 1}, {1, 1, 1, 1}},                               // a sum that depends on its order
};

// Stricter than == for zeros, since 0 and -0 differ, but a NaN equals itself here when the bits
// match, which the rows that are not finite need.
bool SameBits(const float4& a, const float4& b)
{
    return std::memcmp(&a, &b, sizeof(float4)) == 0;
}
} // namespace

// Four rotations blended at once give each one's bits alone, whichever
// lane it takes and whatever its neighbours are.
TEST_F(ValueBlendTest, FourRotationsBlendedAtOnceGiveEachOnesBitsAlone)
{
    const size_t count = std::size(kRotationEdges);
    for (float w : {0.0f, 0.25f, 0.5f, 0.7f, 1.0f})
        for (size_t first = 0; first < count; ++first)
        {
            __m128 bases[4];
            __m128 layers[4];
            size_t rows[4];
            for (size_t lane = 0; lane < 4; ++lane)
            {
                // The step between lanes is 1, 2 or 3 rows, which varies the neighbours. For first
                // = 4 the step is 2 and the lanes take rows 4, 6, 8, 10; the remainder wraps past
                // the table's end.
                rows[lane] = (first + lane * (first % 3 + 1)) % count;
                bases[lane] = math::Load(kRotationEdges[rows[lane]].base);
                layers[lane] = math::Load(kRotationEdges[rows[lane]].layer);
            }
            float4 blended[4];
            BlendLayerRotations(bases, layers, w, blended);
            for (size_t lane = 0; lane < 4; ++lane)
            {
                const RotationPair& pair = kRotationEdges[rows[lane]];
                EXPECT_TRUE(SameBits(blended[lane], BlendLayerRotation(pair.base, pair.layer, w)))
                    << "row " << rows[lane] << " in lane " << lane << " at weight " << w;
            }
        }
}

TEST_F(ValueBlendTest, FourDotsAtOnceGiveEachDotsBits)
{
    const size_t count = std::size(kRotationEdges);
    for (size_t first = 0; first < count; ++first)
    {
        __m128 a[4];
        __m128 b[4];
        for (size_t lane = 0; lane < 4; ++lane)
        {
            a[lane] = math::Load(kRotationEdges[(first + lane) % count].base);
            // For an odd first, b takes the same row as a. For an even one all lanes of b share a
            // row: with first = 2, a holds rows 2, 3, 4, 5 and b row 2 four times.
            b[lane] = math::Load(kRotationEdges[(first + lane * (first % 2)) % count].layer);
        }
        float dots[4];
        _mm_storeu_ps(dots, math::Dots(a, b));
        for (size_t lane = 0; lane < 4; ++lane)
        {
            const float alone = math::Dot(math::Store(a[lane]), math::Store(b[lane]));
            EXPECT_EQ(std::memcmp(&dots[lane], &alone, sizeof(float)), 0) << "rows from " << first << ", lane " << lane;
        }
    }
}

namespace
{
// Eight value arrays, each a mix of three inputs laid over a layer: the
// same routine run by whichever thread takes the job.
struct BlendJobs
{
    ValueBlendTest* test;
    const ValueArrayConstant* constant;
    std::vector<ValueArray*> inputs;   // 3 per job
    std::vector<ValueArray*> results;  // 1 per job
    const ValueArray* defaults;
    memory::Allocator* allocators[8];
};

// The values follow from the seed alone, so two separate job lists can hold equal inputs. The sign
// of w alternates: for small seeds such as 1 and 2 the dot is negative, and the mixer has to flip
// one of them.
void FillInput(ValueArray& values, int seed)
{
    const float s = float(seed);
    values.m_IntValues[0] = seed;
    values.m_FloatValues[0] = 0.37f * s;
    values.m_PositionValues[0] = float4{s, 0.5f * s, -s, 0};
    values.m_QuaternionValues[0] = math::QuatNormalize(float4{0.1f * s, -0.3f, 0.2f * s, (seed % 2) ? -1.0f : 1.0f});
    values.m_ScaleValues[0] = float4{1 + 0.1f * s, 1, 1 - 0.05f * s, 1};
}
} // namespace

TEST_F(ValueBlendTest, BlendingOnJobThreadsEqualsBlendingOnOneThread)
{
    struct Job
    {
        const ValueArrayConstant* constant;
        const ValueArray* inputs[3];
        const ValueArray* defaults;
        ValueArray* result;
        ValueArrayMask* touched;
        ValueArrayMask* all;
        ValueArrayMask* unwritten;
        ValueArrayWeights* sums;
        ValueArray* mixed;
    };
    auto run = [](Job& job) {
        ClearValueArrayMask(*job.touched);
        SetValueArrayWeights(*job.sums, 0.0f);
        const float weights[3] = {0.45f, 0.35f, 0.15f};
        for (int i = 0; i < 3; ++i)
            AccumulateValueArray(*job.mixed, *job.sums, *job.touched, *job.inputs[i], *job.all, weights[i]);
        FinishValueArrayBlend(*job.mixed, *job.touched, *job.sums, job.defaults);
        // Set so that the first layer takes its base from the defaults. That blend clears the
        // mask, so the second layer adds to the result of the first; swapping the two would change
        // the outcome.
        SetValueArrayMask(*job.unwritten, true);
        BlendValueArrayLayer(*job.defaults, *job.inputs[0], *job.all, false, *job.result, *job.unwritten, 0.4f);
        BlendValueArrayLayer(*job.defaults, *job.mixed, *job.all, true, *job.result, *job.unwritten, 0.7f);
        AddValueArrayDifference(*job.inputs[1], *job.inputs[2], *job.result, *job.all, 0.3f);
    };
    auto makeJobs = [&](std::vector<Job>& jobs) {
        jobs.resize(8);
        for (int j = 0; j < 8; ++j)
        {
            Job& job = jobs[size_t(j)];
            job.constant = constant;
            for (int i = 0; i < 3; ++i)
            {
                ValueArray* input = Values();
                // Seeds run from 1 to 24: job 0 takes 1, 2, 3 and job 7 takes 22, 23, 24. Both
                // lists get the same seeds, so their inputs match.
                FillInput(*input, 3 * j + i + 1);
                job.inputs[i] = input;
            }
            job.defaults = Values();
            job.result = Values();
            job.mixed = Values();
            job.touched = Mask(false);
            job.all = Mask(true);
            job.unwritten = Mask(true);
            job.sums = CreateValueArrayWeights(*constant, allocator);
        }
    };
    std::vector<Job> single, threaded;
    makeJobs(single);
    makeJobs(threaded);
    for (Job& job : single)
        run(job);
    {
        WorkerScope workers(8);
        // The scheduled function gets one plain pointer, so the job list and the routine travel
        // together. The unary plus turns run into a function pointer, which works only while run
        // captures nothing.
        struct Batch
        {
            std::vector<Job>* jobs;
            void (*run)(Job&);
        } batch{&threaded, +run};
        JobFence fence;
        ScheduleJobForEach(fence, [](void* data, uint32_t index) {
            auto* b = static_cast<Batch*>(data);
            b->run((*b->jobs)[index]);
        }, &batch, 8);
        // Waits before batch and the fence go out of scope, as the jobs read batch through a bare
        // pointer, and before the results are compared below.
        SyncJobFence(fence);
    }
    for (int j = 0; j < 8; ++j)
    {
        const ValueArray& a = *single[size_t(j)].result;
        const ValueArray& b = *threaded[size_t(j)].result;
        EXPECT_EQ(a.m_IntValues[0], b.m_IntValues[0]);
        EXPECT_EQ(std::memcmp(a.m_FloatValues.data(), b.m_FloatValues.data(), sizeof(float)), 0);
        for (auto member : {&ValueArray::m_PositionValues, &ValueArray::m_QuaternionValues, &ValueArray::m_ScaleValues})
            EXPECT_EQ(std::memcmp((a.*member).data(), (b.*member).data(), sizeof(float4)), 0) << j;
        // Equal bits would also hold for two identical NaNs, so this checks that the compared
        // rotation is a number at all.
        EXPECT_TRUE(std::isfinite(a.m_QuaternionValues[0].w));
    }
}
