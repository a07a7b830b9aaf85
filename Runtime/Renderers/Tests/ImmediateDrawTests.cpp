// Immediate mesh draws (their code lives with the texture graphics helpers,
// their mesh fixtures here): which sub-meshes are drawn, and the device's
// matrices put back afterwards.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Graphics/DrawMeshNow.h"

namespace
{
Matrix4x4f Translation(float x)
{
    Matrix4x4f m;
    m.SetTR(Vector3f(x, 0, 0), Quaternionf::identity());
    return m;
}

std::vector<float> Elements(const Matrix4x4f& m)
{
    return std::vector<float>(m.m_Data, m.m_Data + 16);
}

TEST_F(RendererTest, DrawMeshNowDrawsOneOrEverySubMeshAndRestoresTheMatrices)
{
    TestGfxDevice device;
    Mesh& mesh = NewMeshWithSubMeshes(3);
    VertexChannelBindings channels;
    channels.Add(0, 0);
    device.SetViewMatrix(Translation(1));
    device.SetWorldMatrix(Translation(2));
    SetCurrentCameraViewMatrixHook([](Matrix4x4f& view) {
        view = Translation(9);
        return true;
    });

    DrawMeshNow(device, channels, mesh, Translation(5), -1);
    ASSERT_EQ(device.drawnRanges.size(), 3u);
    for (size_t s = 0; s < 3; ++s)
        EXPECT_EQ(device.drawnRanges[s].firstIndexByte, 6u * s);
    DrawMeshNowAt(device, channels, mesh, Vector3f(1, 2, 3), Quaternionf::identity(), 7);
    ASSERT_EQ(device.drawnRanges.size(), 4u);
    EXPECT_EQ(device.drawnRanges[3].firstIndexByte, 12u); // the last sub-mesh
    SetCurrentCameraViewMatrixHook(nullptr);

    EXPECT_EQ(Elements(device.GetViewMatrix()), Elements(Translation(1)));
    EXPECT_EQ(Elements(device.GetWorldMatrix()), Elements(Translation(2)));
    mesh.ReleaseGfxResources(); // the device goes before the mesh
}
}
