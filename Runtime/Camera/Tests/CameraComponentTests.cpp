/*
 * Checks that a camera's stored settings survive each way of writing and reading them, that
 * records of an older layout are converted on load, and that a live camera follows its display and
 * its transform. The record tests work on bare Camera objects and pass them through the stream
 * helpers. The component tests use the scene fixture, where enabling a camera makes it join the
 * render manager, so they switch it off and on to run that step again.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Puts the settings into one string so that a single comparison covers them and a failure shows
// both sides in full. A setting left out here would go unchecked by the round trip. The mask is
// printed in hex, and the stream is set back to decimal because std::hex stays in force.
std::string Describe(const Camera& camera)
{
    std::ostringstream text;
    const Rectf& rect = camera.GetNormalizedViewportRect();
    const ColorRGBAf& color = camera.GetBackgroundColor();
    text << camera.GetClearFlags() << " " << color.r << "," << color.g << "," << color.b << "," << color.a << " "
         << rect.x << "," << rect.y << "," << rect.width << "," << rect.height << " " << camera.GetNear() << " "
         << camera.GetFar() << " " << camera.GetFov() << " " << camera.GetOrthographic() << " "
         << camera.GetOrthographicSize() << " " << camera.GetDepth() << " " << std::hex << camera.GetCullingMask()
         << std::dec << " " << camera.GetRenderingPath() << " " << camera.GetTargetDisplay() << " "
         << camera.GetTargetEye() << " " << camera.GetHDR() << " " << camera.GetOcclusionCulling() << " "
         << camera.GetEnabled();
    return text.str();
}

// A record of an older layout: a version-1 mask and the former name of
// the orthographic switch.
struct OldBitField
{
    uint32_t m_Bits;
    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Bits, "m_Bits"); }
};

struct OldCameraRecord
{
    OldBitField mask;
    bool ortho;
    static const char* GetTypeString() { return "Camera"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // These two are the only stored fields; the names here have to be the old ones, since the
        // reader matches fields by name.
        transfer.Transfer(mask, "m_CullingMask");
        transfer.Transfer(ortho, "is ortho graphic");
        transfer.Align();
    }
};
} // namespace

TEST(CameraRecord, RoundTripsInEveryTransferKind)
{
    Camera stored;
    stored.SetClearFlags(kCameraClearSolidColor);
    stored.SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    stored.SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.5f, 0.25f));
    stored.SetNearClipPlane(0.5f);
    stored.SetFarClipPlane(250.0f);
    stored.SetFov(45.0f);
    stored.SetOrthographic(true);
    stored.SetOrthographicSize(7.0f);
    stored.SetDepth(-3.0f);
    stored.SetCullingMask(0x00F0F00Fu);
    stored.SetRenderingPath(2);
    stored.SetTargetDisplay(1);
    stored.SetTargetEye(2);
    stored.SetHDR(true);
    stored.SetOcclusionCulling(false);
    stored.SetEnabled(false);
    const std::string expected = Describe(stored);

    // Three readers take the same camera: the native byte order, the swapped order, and the safe
    // read guided by a type tree. The swapped stream needs the swap flag on both the writing and
    // the reading side.
    Camera native, swapped, safe;
    ReadStream(WriteStream(stored), native);
    EXPECT_EQ(Describe(native), expected);
    ReadStream<true>(WriteStream<Camera, true>(stored), swapped);
    EXPECT_EQ(Describe(swapped), expected);
    // The tree describes the layout of the stream written below, which lets the safe read find
    // each field without relying on the current layout.
    TypeTree tree;
    stored.BuildTypeTree(tree, 0);
    SafeReadObject(tree, WriteStream(stored), safe);
    EXPECT_EQ(Describe(safe), expected);

    Camera fresh;
    EXPECT_EQ(FindRunningField(fresh, "m_ClearFlags").metaFlags, 0x800u);
    EXPECT_EQ(FindRunningField(fresh, "field of view").metaFlags, 0x800u);
    EXPECT_EQ(FindRunningField(fresh, "m_CullingMask.m_Bits").metaFlags, 0x400001u);
    // Version 2 sets the current masks apart from the version-1 masks that the next test converts
    // on load.
    EXPECT_EQ(FindRunningField(fresh, "m_CullingMask").version, 2);
    EXPECT_EQ(FindRunningField(fresh, "m_TargetTexture").type, "PPtr<RenderTexture>");
}

TEST(CameraRecord, OldMasksGainTheUpperLayersAndTheOldOrthographicNameIsRead)
{
    struct Case
    {
        // The mask 0x21 has bits 0 and 5 and gains the upper sixteen: 0x21 | 0xFFFF0000 =
        // 0xFFFF0021. The mask 0x1F has only bits 0 to 4 and loads unchanged, so the gain depends
        // on the stored bits.
        uint32_t stored, loaded;
    } cases[] = {{0x21u, 0xFFFF0021u}, {0x1Fu, 0x1Fu}};
    for (const Case& c : cases)
    {
        OldCameraRecord old{{c.stored}, true};
        Camera camera;
        SafeReadStored(old, camera);
        EXPECT_EQ(camera.GetCullingMask(), c.loaded);
        EXPECT_TRUE(camera.GetOrthographic());
    }
}

using CameraComponent = CameraSceneTest;

TEST_F(CameraComponent, ACameraAimedAtAMissingDisplaySwitchesItselfOff)
{
    // With two displays the valid indices are 0 and 1.
    GetRenderManagerHooks().displayCount = [] { return 2; };
    Camera& camera = NewCamera("Second screen", 0.0f);
    // The target is changed while the camera is off, so that the display check under test is the
    // one made on enabling.
    camera.SetEnabled(false);
    camera.SetTargetDisplay(1);
    camera.SetEnabled(true);
    EXPECT_TRUE(camera.GetEnabled());
    camera.SetEnabled(false);
    camera.SetTargetDisplay(2); // the display count
    camera.SetEnabled(true);
    EXPECT_FALSE(camera.GetEnabled());
    // The refused camera must not stay in the render manager's list either.
    EXPECT_EQ(GetRenderManager().GetAllCamerasCount(), 0);
}

TEST_F(CameraComponent, TheViewFollowsTheTransform)
{
    Camera& camera = NewCamera("Main", 0.0f);
    Transform& transform = Get<Transform>(*camera.GetGameObject());
    transform.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // The camera looks down world +z from its position.
    const Vector3f p = camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(1.0f, 2.0f, 13.0f));
    // The point lies 13 - 3 = 10 units ahead of the camera on world +z. View space looks down its
    // negative z axis, hence -10.
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, -10.0f, 1e-5f);
    // Joining the render manager starts the motion from here.
    camera.SetEnabled(false);
    // The camera first joined before it was moved, so it has to leave and join again to take its
    // new place as the last position. With no movement since then the velocity is zero.
    camera.SetEnabled(true);
    EXPECT_EQ(camera.GetLastPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(camera.GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
}
