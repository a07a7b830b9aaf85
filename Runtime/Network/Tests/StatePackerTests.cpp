// The state packer: what each value costs with and without a baseline, the
// thresholds of floats, short baselines, early stream ends, and the state
// image both sides build for the next comparison.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Runtime/Network/StatePacker.h"

namespace
{
template<class T>
std::vector<uint8_t> Image(std::initializer_list<T> values)
{
    std::vector<uint8_t> bytes;
    for (const T& value : values)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    return bytes;
}

float FloatAt(const std::vector<uint8_t>& image, size_t offset)
{
    float value;
    std::memcpy(&value, image.data() + offset, sizeof value);
    return value;
}
}

TEST(StatePacker, FloatsTravelOnlyPastTheirThreshold)
{
    struct Case
    {
        const char* what;
        float baseline, value, threshold;
        size_t bits;
        float kept;  // what the new state holds
        bool changed;
    };
    const Case cases[] = {
        {"moved by exactly the threshold", 1.0f, 1.25f, 0.25f, 1, 1.0f, false},
        {"moved by more", 1.0f, 1.5f, 0.25f, 33, 1.5f, true},
        {"moved below, negative direction", 1.0f, 0.875f, 0.25f, 1, 1.0f, false},
        {"a negative threshold sends even the same value", 1.0f, 1.0f, -1.0f, 33, 1.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> baseline = Image({c.baseline});
        net::BitStream stream;
        std::vector<uint8_t> newState;
        StatePacker writer(stream, &newState, baseline.data(), baseline.size(), false);
        float value = c.value;
        writer.Serialize(value, c.threshold);
        EXPECT_EQ(c.bits, stream.GetNumberOfBitsUsed());
        EXPECT_EQ(c.kept, FloatAt(newState, 0));
        EXPECT_EQ(c.changed, writer.HasChanged());

        std::vector<uint8_t> received;
        StatePacker reader(stream, &received, baseline.data(), baseline.size(), true);
        float read = -99.0f;
        reader.Serialize(read, c.threshold);
        EXPECT_TRUE(reader.IsOk());
        EXPECT_EQ(c.kept, read);
        EXPECT_EQ(newState, received);
    }
}

TEST(StatePacker, ASlowDriftIsSentOnceItPassesTheThresholdFromTheLastValueSent)
{
    const float threshold = 1.0f;
    std::vector<uint8_t> baseline = Image({10.0f});
    std::vector<size_t> bits;
    for (float value : {10.6f, 11.2f})
    {
        net::BitStream stream;
        std::vector<uint8_t> next;
        StatePacker writer(stream, &next, baseline.data(), baseline.size(), false);
        writer.Serialize(value, threshold);
        bits.push_back(stream.GetNumberOfBitsUsed());
        baseline = next;
    }
    EXPECT_EQ((std::vector<size_t>{1, 33}), bits);
    EXPECT_EQ(11.2f, FloatAt(baseline, 0));
}

TEST(StatePacker, AShortBaselineComparesAgainstZero)
{
    const std::vector<uint8_t> baseline = Image({int32_t{7}});
    net::BitStream stream;
    std::vector<uint8_t> newState;
    StatePacker writer(stream, &newState, baseline.data(), baseline.size(), false);
    int32_t same = 7, zero = 0, other = 5;
    uint8_t zeroByte = 0;
    NetworkViewID unassigned;
    float zeroFloat = 0.0f;
    writer.Serialize(same);
    writer.Serialize(zero);       // past the baseline: compares with 0
    writer.Serialize(zeroByte);
    writer.Serialize(unassigned);
    writer.Serialize(zeroFloat, 0.0f);
    EXPECT_EQ(5u, stream.GetNumberOfBitsUsed());
    EXPECT_FALSE(writer.HasChanged());
    writer.Serialize(other);
    EXPECT_EQ(5u + 33, stream.GetNumberOfBitsUsed());
    EXPECT_TRUE(writer.HasChanged());
    EXPECT_EQ(4u + 4 + 1 + 12 + 4 + 4, newState.size());
}

TEST(StatePacker, AStreamEndingEarlyGivesTheBaselineAndAnError)
{
    const std::vector<uint8_t> baseline = Image({int32_t{3}, int32_t{4}, int32_t{5}});
    net::BitStream stream;
    stream.WriteBit(true);
    stream.Write(int32_t{30});
    stream.WriteBit(true);
    stream.WriteBits(0x7F, 7);  // a value cut short
    std::vector<uint8_t> received;
    StatePacker reader(stream, &received, baseline.data(), baseline.size(), true);
    int32_t a = 0, b = 0, c = 0;
    reader.Serialize(a);
    EXPECT_TRUE(reader.IsOk());
    reader.Serialize(b);
    reader.Serialize(c);
    EXPECT_FALSE(reader.IsOk());
    EXPECT_EQ(30, a);
    EXPECT_EQ(4, b);
    EXPECT_EQ(5, c);
    EXPECT_EQ(Image({int32_t{30}, int32_t{4}, int32_t{5}}), received);
}

TEST(StatePacker, DeltaCostsOfEachKind)
{
    const std::vector<uint8_t> baseline = Image({uint8_t{1}, uint8_t{9}});
    struct Case
    {
        const char* what;
        std::function<void(StatePacker&)> serialize;
        size_t bits;
        bool changed;
    };
    const Case cases[] = {
        {"bool equal to its baseline", [](StatePacker& p) { bool v = true; p.Serialize(v); }, 1, false},
        {"bool differing", [](StatePacker& p) { bool v = false; p.Serialize(v); }, 1, true},
        {"byte equal", [](StatePacker& p) { uint8_t v = 1; p.Serialize(v); }, 1, false},
        {"byte differing", [](StatePacker& p) { uint8_t v = 2; p.Serialize(v); }, 9, true},
        {"short view ID", [](StatePacker& p) { NetworkViewID v = NetworkViewID::Allocated(5); p.Serialize(v); }, 17,
         true},
        {"long view ID", [](StatePacker& p) { NetworkViewID v = NetworkViewID::Allocated(20000); p.Serialize(v); },
         33, true},
        {"vector, one axis moved", [](StatePacker& p) { Vector3f v(0, 2, 0); p.Serialize(v, 0.5f); }, 35, true},
        {"quaternion at zero", [](StatePacker& p) { Quaternionf q(0, 0, 0, 0); p.Serialize(q, 0.0f); }, 4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        net::BitStream stream;
        std::vector<uint8_t> newState;
        StatePacker writer(stream, &newState, baseline.data(), baseline.size(), false);
        c.serialize(writer);
        EXPECT_EQ(c.bits, stream.GetNumberOfBitsUsed());
        EXPECT_EQ(c.changed, writer.HasChanged());
    }
}

TEST(StatePacker, BothSidesBuildTheSameState)
{
    struct State
    {
        bool flag = true;
        uint8_t level = 3;
        int32_t score = -40;
        Vector3f position{1, 2, 3};
        Quaternionf rotation{0, 0, 0.5f, 0.5f};
        NetworkViewID owner = NetworkViewID::Scene(1000, 2);
        uint8_t block[3] = {7, 8, 9};
        void Pack(StatePacker& p)
        {
            p.Serialize(flag);
            p.Serialize(level);
            p.Serialize(score);
            p.Serialize(position, 0.01f);
            p.Serialize(rotation, 0.01f);
            p.Serialize(owner);
            p.Serialize(block, sizeof block);
        }
    };
    std::vector<uint8_t> senderBaseline, receiverBaseline;
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        State sent;
        sent.score += round;  // the second and third rounds change only the score
        net::BitStream stream;
        std::vector<uint8_t> senderNext, receiverNext;
        StatePacker writer(stream, &senderNext, senderBaseline.data(), senderBaseline.size(), false);
        sent.Pack(writer);
        State got;
        got.flag = false;
        got.level = got.score = 0;
        got.position = Vector3f();
        got.owner = NetworkViewID();
        std::memset(got.block, 0, sizeof got.block);
        StatePacker reader(stream, &receiverNext, receiverBaseline.data(), receiverBaseline.size(), true);
        got.Pack(reader);
        EXPECT_TRUE(reader.IsOk());
        EXPECT_EQ(0u, stream.GetNumberOfUnreadBits());
        EXPECT_EQ(senderNext, receiverNext);
        EXPECT_EQ(sent.score, got.score);
        EXPECT_EQ(sent.level, got.level);
        EXPECT_EQ(sent.position.y, got.position.y);
        EXPECT_EQ(sent.rotation.w, got.rotation.w);
        EXPECT_EQ(sent.owner, got.owner);
        EXPECT_EQ(9, got.block[2]);
        senderBaseline = senderNext;
        receiverBaseline = receiverNext;
    }
}

TEST(StatePacker, WithoutABaselineEveryValueTravelsPlain)
{
    net::BitStream stream;
    StatePacker writer(stream, false);
    bool flag = true;
    int32_t number = 12;
    float value = 2.5f;
    NetworkViewID id = NetworkViewID::Allocated(3);
    writer.Serialize(flag);
    writer.Serialize(number);
    writer.Serialize(value, 100.0f);
    writer.Serialize(id);
    EXPECT_TRUE(writer.HasChanged());
    EXPECT_EQ(1u + 32 + 32 + 16, stream.GetNumberOfBitsUsed());

    StatePacker reader(stream, true);
    bool readFlag = false;
    int32_t readNumber = 0;
    float readValue = 0;
    NetworkViewID readID;
    reader.Serialize(readFlag);
    reader.Serialize(readNumber);
    reader.Serialize(readValue, 100.0f);
    reader.Serialize(readID);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_TRUE(readFlag);
    EXPECT_EQ(12, readNumber);
    EXPECT_EQ(2.5f, readValue);
    EXPECT_EQ(id, readID);
    reader.Serialize(readNumber);
    EXPECT_FALSE(reader.IsOk());
    EXPECT_EQ(12, readNumber);

    // A view ID that no wire form holds goes as the unassigned ID, reported.
    net::BitStream out;
    StatePacker packer(out, false);
    NetworkViewID huge = NetworkViewID::Allocated(1u << 30);
    packer.Serialize(huge);
    EXPECT_FALSE(packer.IsOk());
    EXPECT_EQ(16u, out.GetNumberOfBitsUsed());
}
