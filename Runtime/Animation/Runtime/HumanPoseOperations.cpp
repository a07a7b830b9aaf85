#include "Runtime/Animation/Runtime/HumanPoseOperations.h"

#include <tuple>

namespace torvane
{
namespace
{
constexpr int kGoals = 4;
constexpr int kBodyMuscles = 52;
constexpr int kFingerValues = 20;
constexpr int kTranslations = 7;
} // namespace

bool HumanPoseMaskHas(const HumanPoseMask& mask, int bit)
{
    const UInt32 words[3] = {mask.word0, mask.word1, mask.word2};
    return bit >= 0 && bit < kHumanPoseMaskBitCount && ((words[bit / 32] >> (bit % 32)) & 1u) != 0;
}

HumanPoseMask FullHumanPoseMask()
{
    return HumanPoseMask{0xFFFFFFFFu, 0xFFFFFFFFu, 3u};
}

bool MaskHasLeftFootGoal(const HumanPoseMask& mask)
{
    return HumanPoseMaskHas(mask, kHumanPoseMaskFirstGoalBit);
}

bool MaskHasRightFootGoal(const HumanPoseMask& mask)
{
    return HumanPoseMaskHas(mask, kHumanPoseMaskFirstGoalBit + 1);
}

void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    if (!musclesOnly)
    {
        destination.m_RootX = source.m_RootX;
        for (int g = 0; g < kGoals; ++g)
            destination.m_GoalArray[size_t(g)].m_X = source.m_GoalArray[size_t(g)].m_X;
    }
    destination.m_DoFArray = source.m_DoFArray;
    destination.m_LeftHandPose.m_DoFArray = source.m_LeftHandPose.m_DoFArray;
    destination.m_RightHandPose.m_DoFArray = source.m_RightHandPose.m_DoFArray;
    destination.m_TDoFArray = source.m_TDoFArray;
}

void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    const HumanPoseMask full = FullHumanPoseMask();
    if (mask.word0 == full.word0 && mask.word1 == full.word1 && (mask.word2 & 3u) == 3u)
    {
        CopyHumanPose(destination, source, false);
        return;
    }
    auto has = [&mask](int bit) { return HumanPoseMaskHas(mask, bit); };
    destination.m_RootX = has(kHumanPoseMaskRootBit) ? source.m_RootX : math::xform();
    for (int j = 0; j < kBodyMuscles; ++j)
        destination.m_DoFArray[size_t(j)] = has(kHumanPoseMaskFirstMuscleBit + j) ? source.m_DoFArray[size_t(j)] : 0.0f;
    for (int g = 0; g < kGoals; ++g)
        destination.m_GoalArray[size_t(g)].m_X =
            has(kHumanPoseMaskFirstGoalBit + g) ? source.m_GoalArray[size_t(g)].m_X : math::xform();
    for (auto [bit, to, from] : {std::tuple{kHumanPoseMaskLeftHandBit, &destination.m_LeftHandPose, &source.m_LeftHandPose},
                                 std::tuple{kHumanPoseMaskRightHandBit, &destination.m_RightHandPose, &source.m_RightHandPose}})
        for (int j = 0; j < kFingerValues; ++j)
            to->m_DoFArray[size_t(j)] = has(bit) ? from->m_DoFArray[size_t(j)] : 0.0f;
    for (int m = 0; m < kTranslations; ++m)
        destination.m_TDoFArray[size_t(m)] =
            has(kHumanPoseMaskFirstTDoFBit + m) ? source.m_TDoFArray[size_t(m)] : math::float4{};
}
} // namespace torvane
