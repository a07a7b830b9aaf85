/*
 * Draws a mesh immediately by overriding the device's view and world matrices, issuing the
 * sub-mesh draws and putting the matrices back. DrawMeshNow and DrawMeshNowAt both end in
 * DrawMeshNowInternal and differ in how the matrix is made and in the transform type passed. The
 * view comes from a process-wide hook, asked again on each draw.
 */
#include "Runtime/Graphics/DrawMeshNow.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Graphics/DrawMeshWithChannels.h"

namespace
{
CurrentCameraViewMatrixHook gCurrentCameraView = nullptr;
}

void SetCurrentCameraViewMatrixHook(CurrentCameraViewMatrixHook hook)
{
    gCurrentCameraView = hook;
}

bool GetCurrentCameraViewMatrix(Matrix4x4f& view)
{
    return gCurrentCameraView != nullptr && gCurrentCameraView(view);
}

void DrawMeshNow(GfxDevice& device, const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix,
                 int subMesh)
{
    DrawMeshNowInternal(device, channels, mesh, matrix, subMesh, 1);
}

void DrawMeshNowAt(GfxDevice& device, const VertexChannelBindings& channels, Mesh& mesh, const Vector3f& position,
                   const Quaternionf& rotation, int subMesh)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    DrawMeshNowInternal(device, channels, mesh, matrix, subMesh, 0);
}

void DrawMeshNowInternal(GfxDevice& device, const VertexChannelBindings& channels, Mesh& mesh,
                         const Matrix4x4f& matrix, int subMesh, int transformType)
{
    // Held by value, since the setters below replace the device's matrices before these are needed
    // again.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Matrix4x4f cameraView;
    // With no current camera the device keeps the view matrix it already has.
    if (GetCurrentCameraViewMatrix(cameraView))
        device.SetViewMatrix(cameraView);
    device.SetWorldMatrixAndType(matrix, transformType);
    if (subMesh == -1)
    {
        // A mesh with no sub-meshes draws nothing here.
        const int count = static_cast<int>(mesh.GetSubMeshCount());
        for (int s = 0; s < count; ++s)
            DrawMeshWithChannels(device, channels, mesh, s);
    }
    else
        DrawMeshWithChannels(device, channels, mesh, subMesh);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
