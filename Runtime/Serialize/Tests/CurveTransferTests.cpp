// Curves and gradients through the real type-tree builder, stream writer,
// stream reader and safe reader, in both byte orders.
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

#include <gtest/gtest.h>

namespace
{
// The path is dotted and starts below the root. A path that matches nothing gives a null iterator,
// so callers check IsNull before they use the node.
TypeTreeIterator Child(const TypeTree& tree, const char* path) { return FindTypeTreeNodeByPath(tree.Root(), path); }

template<class T>
void ExpectSameKeys(const AnimationCurveTpl<T>& expected, const AnimationCurveTpl<T>& actual)
{
    // Asserted before the loop, which indexes both curves by the expected count. On failure only
    // this helper returns, and the caller continues.
    ASSERT_EQ(actual.GetKeyCount(), expected.GetKeyCount());
    for (int i = 0; i < expected.GetKeyCount(); ++i)
    {
        // Compared exactly, without a tolerance: the round trip copies the bits of each float, so
        // any difference is an error.
        EXPECT_EQ(actual.GetKey(i).time, expected.GetKey(i).time) << i;
        EXPECT_TRUE(actual.GetKey(i).value == expected.GetKey(i).value) << i;
        EXPECT_TRUE(actual.GetKey(i).inSlope == expected.GetKey(i).inSlope) << i;
        EXPECT_TRUE(actual.GetKey(i).outSlope == expected.GetKey(i).outSlope) << i;
    }
    EXPECT_EQ(actual.GetPreInfinity(), expected.GetPreInfinity());
    EXPECT_EQ(actual.GetPostInfinity(), expected.GetPostInfinity());
}

// Writes the value in the chosen byte order and reads it back through both
// readers; returns the written bytes.
template<bool kSwap, class T, class Check>
std::vector<UInt8> RoundTripBothReaders(T& value, const char* className, Check check)
{
    // The flag has to agree with `kSwap`: the stream functions take the byte order as a template
    // argument, while the safe reader learns it only from these options.
    const UInt32 options = kSwap ? UInt32(kSwapEndianess) : 0u;
    std::vector<UInt8> bytes = WriteValue<kSwap>(value, options);
    TypeTree tree;
    // Built with options 0 in either case, since the tree describes the fields and not the byte
    // order. The same tree therefore serves swapped bytes.
    BuildTypeTreeOf(value, className, tree, 0);

    // Each reader fills a value of its own, so fields missed by the safe reader cannot be hidden
    // by what the stream reader has set.
    T streamed;
    EXPECT_EQ(ReadValue<kSwap>(bytes, streamed, options), bytes.size());
    check(streamed);
    T safe;
    SafeReadValue(tree, bytes, safe, className, options);
    check(safe);
    return bytes;
}

template<bool kSwap>
void RoundTripCurves()
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 1, 0.5f, 0.25f));
    curve.AddKey(Keyframe(2, 3, -1, 4));
    // The two wrap modes differ, so a reader that exchanged them would be noticed.
    curve.SetPreInfinity(kCurveWrapPingPong);
    curve.SetPostInfinity(kCurveWrapRepeat);
    std::vector<UInt8> bytes = RoundTripBothReaders<kSwap>(curve, "AnimationCurve", [&](AnimationCurve& read) {
        ExpectSameKeys(curve, read);
        // Time 1 lies between the keys at 0 and 2, so the curve read back must also interpolate
        // alike, not just hold equal keys.
        EXPECT_EQ(read.Evaluate(1.0f), curve.Evaluate(1.0f));
    });
    // A 4-byte key count, two keys of four floats each (time, value and two slopes), and 4 bytes
    // for each wrap mode: 44 in all.
    ASSERT_EQ(bytes.size(), 4u + 2 * 16 + 4 + 4);
    EXPECT_EQ(bytes[kSwap ? 3 : 0], 2) << "the key count in the file's byte order";

    QuaternionCurve rotations;
    rotations.AddKey(KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)));
    rotations.AddKey(KeyframeTpl<Quaternionf>(1, Quaternionf(1, 0, 0, 0), Quaternionf(0, 1, 0, 0), Quaternionf(0, 0, 1, 0)));
    bytes = RoundTripBothReaders<kSwap>(rotations, "QuaternionCurve", [&](QuaternionCurve& read) { ExpectSameKeys(rotations, read); });
    // A quaternion key holds one float for the time and three quaternions of 16 bytes, 52 bytes
    // together, so the total is 116.
    EXPECT_EQ(bytes.size(), 4u + 2 * 52 + 4 + 4);

    Vector3Curve positions;
    // Every component is different, so a swapped axis or an exchange of value and slopes would
    // show.
    positions.AddKey(KeyframeTpl<Vector3f>(0.5f, Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)));
    RoundTripBothReaders<kSwap>(positions, "Vector3Curve", [&](Vector3Curve& read) { ExpectSameKeys(positions, read); });
}

template<bool kSwap>
void RoundTripGradient()
{
    GradientNEW gradient;
    // Only 3 and 2 keys are in use, yet all eight slots are filled below and compared, because
    // every slot is written whatever the counts say.
    gradient.m_NumColorKeys = 3;
    gradient.m_NumAlphaKeys = 2;
    for (int i = 0; i < GradientNEW::kMaxKeys; ++i)
    {
        gradient.m_Keys[i] = ColorRGBA32(UInt8(10 + i), UInt8(20 + i), UInt8(30 + i), UInt8(40 + i));
        // The multiples of 0x1001 have unequal high and low bytes from index 1 on, which makes a
        // missing swap visible. The largest, 0x7007, still fits in 16 bits.
        gradient.m_ColorTimes[i] = UInt16(0x1001 * i);
        gradient.m_AlphaTimes[i] = UInt16(0xFFFF - 0x0102 * i);
    }
    std::vector<UInt8> bytes = RoundTripBothReaders<kSwap>(gradient, "GradientNEW", [&](GradientNEW& read) {
        for (int i = 0; i < GradientNEW::kMaxKeys; ++i)
        {
            EXPECT_EQ(read.m_Keys[i], gradient.m_Keys[i]) << i;
            EXPECT_EQ(read.m_ColorTimes[i], gradient.m_ColorTimes[i]) << i;
            EXPECT_EQ(read.m_AlphaTimes[i], gradient.m_AlphaTimes[i]) << i;
        }
        EXPECT_EQ(read.m_NumColorKeys, 3);
        EXPECT_EQ(read.m_NumAlphaKeys, 2);
    });
    // Eight colours take 32 bytes, the two sets of eight times 16 bytes each, and the two counts
    // one byte each. That makes 66, and alignment adds two more.
    ASSERT_EQ(bytes.size(), 68u) << "66 bytes aligned to 4";
    // Colours keep red, green, blue, alpha order in either byte order.
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[3], 40);
    // Times are swapped like any 16-bit value: 0x1001 for colour time 1.
    EXPECT_EQ(bytes[32 + 2], kSwap ? 0x10 : 0x01);
}
} // namespace

TEST(CurveTransfer, CurvesRoundTripInBothByteOrders)
{
    RoundTripCurves<false>();
    // The second run covers what the first cannot: reading and writing in the order opposite to
    // the host's.
    RoundTripCurves<true>();
}

TEST(CurveTransfer, GradientRoundTripsInBothByteOrders)
{
    RoundTripGradient<false>();
    RoundTripGradient<true>();
}

TEST(CurveTransfer, CurveTypeTreeNamesAndTypes)
{
    QuaternionCurve curve;
    TypeTree tree;
    BuildTypeTreeOf(curve, "QuaternionCurve", tree, 0);
    EXPECT_EQ(tree.GetNode(0).m_Version, 2);
    // The size is -1 because the key array has no fixed length; the gradient, which has a fixed
    // layout, reports a real size.
    EXPECT_EQ(tree.GetNode(0).m_ByteSize, -1);
    struct Case { const char* path; const char* type; };
    const Case cases[] = {{"m_Curve", "vector"},
                          {"m_Curve.Array", "Array"},
                          {"m_Curve.Array.size", "int"},
                          {"m_Curve.Array.data", "Keyframe"},
                          {"m_Curve.Array.data.time", "float"},
                          {"m_Curve.Array.data.value", "Quaternionf"},
                          {"m_Curve.Array.data.value.w", "float"},
                          {"m_Curve.Array.data.inSlope", "Quaternionf"},
                          {"m_Curve.Array.data.outSlope", "Quaternionf"},
                          {"m_PreInfinity", "int"},
                          {"m_PostInfinity", "int"}};
    for (const Case& c : cases)
    {
        TypeTreeIterator node = Child(tree, c.path);
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(node.Type(), c.type) << c.path;
    }
    EXPECT_EQ(Child(tree, "m_Curve.Array").GetNode().m_IsArray, 1);
    // Rotation values and slopes are marked as vector nodes; float keys are not.
    for (const char* path : {"m_Curve.Array.data.value", "m_Curve.Array.data.inSlope", "m_Curve.Array.data.outSlope"})
        EXPECT_EQ(0x200000u, Child(tree, path).GetNode().m_MetaFlag & 0x200000u) << path;

    AnimationCurve scalar;
    // Builds into the tree that held the quaternion curve, so the lookups below must find the new
    // nodes and nothing left over from the old ones.
    BuildTypeTreeOf(scalar, "AnimationCurve", tree, 0);
    EXPECT_STREQ(Child(tree, "m_Curve.Array.data").Type(), "Keyframe");
    EXPECT_STREQ(Child(tree, "m_Curve.Array.data.value").Type(), "float");
    EXPECT_EQ(0u, Child(tree, "m_Curve.Array.data.value").GetNode().m_MetaFlag & 0x200000u);
}

TEST(CurveTransfer, GradientTypeTreeNamesAndTypes)
{
    GradientNEW gradient;
    TypeTree tree;
    BuildTypeTreeOf(gradient, "GradientNEW", tree, 0);
    // The node's size leaves out the two alignment bytes, so it is 66 here although 68 bytes reach
    // the stream.
    EXPECT_EQ(tree.GetNode(0).m_ByteSize, 66);
    EXPECT_EQ(tree.GetNode(0).m_MetaFlag & kAnyChildUsesAlignBytesFlag, UInt32(kAnyChildUsesAlignBytesFlag));
    struct Case { const char* path; const char* type; SInt32 byteSize; };
    // The tree shows a colour as a single 4-byte integer below `key0`, while the stream keeps its
    // four channels in the same order for both byte orders.
    const Case cases[] = {{"key0", "ColorRGBA", 4}, {"key7.rgba", "unsigned int", 4}, {"ctime0", "UInt16", 2},
                          {"ctime7", "UInt16", 2},  {"atime3", "UInt16", 2},          {"m_NumColorKeys", "UInt8", 1},
                          {"m_NumAlphaKeys", "UInt8", 1}};
    for (const Case& c : cases)
    {
        TypeTreeIterator node = Child(tree, c.path);
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(node.Type(), c.type) << c.path;
        EXPECT_EQ(node.GetNode().m_ByteSize, c.byteSize) << c.path;
    }
    EXPECT_EQ(Child(tree, "key0").GetNode().m_Version, 2);
    // The alignment is requested on the last field, and the root's flag checked above only reports
    // that some child asks for it.
    EXPECT_EQ(Child(tree, "m_NumAlphaKeys").GetNode().m_MetaFlag & kAlignBytesFlag, UInt32(kAlignBytesFlag));
}
