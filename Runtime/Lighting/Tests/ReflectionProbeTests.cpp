// The reflection probe component and the probe manager's list: settings
// made consistent, the box that ignores the transform's rotation and scale,
// the texture by mode, the stored layout and old intensities, and the list
// that enabled probes join and leave.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
using ReflectionProbeTest = LightSceneTest;

std::vector<ReflectionProbe*> Listed()
{
    const dynamic_array<ReflectionProbe*>& probes = GetReflectionProbes().GetProbes();
    return std::vector<ReflectionProbe*>(probes.begin(), probes.end());
}

TEST_F(ReflectionProbeTest, ConsistencyKeepsSettingsInRange)
{
    struct Case
    {
        int resolution;
        float nearClip, farClip, blend;
        int expectedResolution;
        float expectedNear, expectedFar, expectedBlend;
    };
    const Case cases[] = {
        {0, 0.3f, 0.2f, -1.0f, 2, 0.3f, 0.30001f, 0.0f},
        {1, 0.01f, 50.0f, 0.0f, 2, 0.01f, 50.0f, 0.0f},
        {64, 0.005f, 0.01f, 2.0f, 64, 0.01f, 0.01001f, 2.0f},
    };
    ReflectionProbe& probe = NewProbe(Vector3f(0, 0, 0));
    for (const Case& c : cases)
    {
        probe.SetResolution(c.resolution);
        probe.SetNearClip(c.nearClip);
        probe.SetFarClip(c.farClip);
        probe.SetBlendDistance(c.blend);
        probe.SetIntensityMultiplier(-0.5f);
        probe.SetShadowDistance(-3.0f);
        probe.CheckConsistency();
        EXPECT_EQ(probe.GetResolution(), c.expectedResolution);
        EXPECT_FLOAT_EQ(probe.GetNearClip(), c.expectedNear);
        EXPECT_FLOAT_EQ(probe.GetFarClip(), c.expectedFar);
        EXPECT_EQ(probe.GetBlendDistance(), c.expectedBlend);
        EXPECT_EQ(probe.GetIntensityMultiplier(), 0.0f);
        EXPECT_EQ(probe.GetShadowDistance(), 0.0f);
    }
}

// A rotated and scaled probe keeps an axis-aligned box of |size| / 2 around
// its position plus the offset.
TEST_F(ReflectionProbeTest, TheBoxIgnoresRotationAndScale)
{
    ReflectionProbe& probe = NewProbe(Vector3f(1, 2, 3));
    auto& transform = *static_cast<Transform*>(probe.GetGameObject()->QueryTransform());
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f));
    transform.SetLocalScale(Vector3f(2, 3, 4));
    probe.SetBoxSize(Vector3f(-4, 2, 6));
    probe.SetBoxOffset(Vector3f(0, 1, 0));
    const AABB box = probe.GetWorldAABB();
    EXPECT_NEAR(box.m_Center.x, 1.0f, 1e-5f);
    EXPECT_NEAR(box.m_Center.y, 3.0f, 1e-5f);
    EXPECT_NEAR(box.m_Center.z, 3.0f, 1e-5f);
    EXPECT_EQ(box.m_Extent.x, 2.0f);
    EXPECT_EQ(box.m_Extent.y, 1.0f);
    EXPECT_EQ(box.m_Extent.z, 3.0f);
    EXPECT_EQ(probe.GetPosition().y, 2.0f);
}

TEST_F(ReflectionProbeTest, AnUnknownModeHasNoTexture)
{
    ReflectionProbe& probe = NewProbe(Vector3f(0, 0, 0));
    probe.SetMode(5);
    ConsoleCapture console;
    EXPECT_EQ(probe.GetTextureInstanceID(), 0);
    EXPECT_NE(console.Text().find("Unknown probe mode: 5"), std::string::npos) << console.Text();
    // No texture: the default decode values, whatever the intensity.
    probe.SetIntensityMultiplier(3.0f);
    const HDRDecodeValues decode = probe.GetHDRDecodeValues();
    EXPECT_EQ(decode, (HDRDecodeValues{1.0f, 0.01f, 0.0f, 0.0f}));
}

// Enabled probes are listed in order; one that leaves is replaced by the
// last and loses its index; a destroyed one leaves too.
TEST_F(ReflectionProbeTest, EnabledProbesAreListedAndLeaveWhenDisabledOrDestroyed)
{
    ReflectionProbe& a = NewProbe(Vector3f(0, 0, 0));
    ReflectionProbe& b = NewProbe(Vector3f(1, 0, 0));
    ReflectionProbe& c = NewProbe(Vector3f(2, 0, 0));
    EXPECT_EQ(Listed(), (std::vector<ReflectionProbe*>{&a, &b, &c}));
    a.SetIndex(0);
    a.SetEnabled(false);
    EXPECT_EQ(a.GetIndex(), -1);
    EXPECT_EQ(Listed(), (std::vector<ReflectionProbe*>{&c, &b}));
    a.SetEnabled(true);
    EXPECT_EQ(Listed(), (std::vector<ReflectionProbe*>{&c, &b, &a}));
    b.GetGameObject()->SetActive(false);
    EXPECT_EQ(Listed(), (std::vector<ReflectionProbe*>{&c, &a}));
    DestroyObjectWithChecks(&c);
    EXPECT_EQ(Listed(), std::vector<ReflectionProbe*>{&a});
}

TEST_F(ReflectionProbeTest, AnUnresolvedDefaultReflectionIsTheBlackCube)
{
    ReflectionProbes& probes = GetReflectionProbes();
    probes.SetDefaultReflection(123456, 0.5f);
    // The built-in textures are not made in these tests: no black cube either.
    EXPECT_EQ(probes.GetDefaultTextureInstanceID(), 0);
    EXPECT_EQ(probes.GetDefaultHDRDecodeValues(), (HDRDecodeValues{1.0f, 0.01f, 0.0f, 0.0f}));
    probes.SetDefaultReflection(0, 1.0f);
}

// A version-1 record: the intensity was linear.
struct OldProbeRecord
{
    float intensity = 0.5f;
    static const char* GetTypeString() { return "ReflectionProbe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(intensity, "m_IntensityMultiplier");
    }
};

TEST_F(ReflectionProbeTest, RecordRoundTripsAndOldIntensitiesBecomeGamma)
{
    ReflectionProbe& probe = NewProbe(Vector3f(0, 0, 0));
    probe.SetBoxSize(Vector3f(1, 2, 3));
    probe.SetBlendDistance(0.25f);
    probe.SetImportance(4);
    probe.SetBoxProjection(true);
    auto* read = static_cast<ReflectionProbe*>(Object::CreateByClassID(ReflectionProbe::kClassID, 0, kMemDefault));
    TypeTree tree;
    probe.BuildTypeTree(tree, 0);
    SafeReadObject(tree, WriteStream(probe), *read);
    EXPECT_EQ(read->GetBoxSize().z, 3.0f);
    EXPECT_EQ(read->GetBlendDistance(), 0.25f);
    EXPECT_EQ(read->GetImportance(), 4);
    EXPECT_TRUE(read->GetBoxProjection());
    const RunningField mask = FindRunningField(*read, "m_CullingMask");
    EXPECT_EQ(mask.type, "BitField");
    EXPECT_EQ(mask.version, 2);
    EXPECT_EQ(FindRunningField(*read, "m_CullingMask.m_Bits").metaFlags, 0x400001u);

    OldProbeRecord old;
    SafeReadStored(old, *read);
    EXPECT_NEAR(read->GetIntensityMultiplier(), 0.7354f, 1e-4f);
    EXPECT_EQ(read->GetBlendDistance(), 1.0f); // not stored: the default
    DeleteSingleObject(read);
}
} // namespace
