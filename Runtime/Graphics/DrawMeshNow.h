#pragma once
// Draws a mesh at once with a given placement, outside the renderer queues
// (scripts' immediate mesh draws, GUI, image effects), with the pass the
// caller applied. The device's view and world matrices are restored after.
//
// Threading: main thread.
#include "Runtime/Foundation/Math/Matrix4x4.h"

class GfxDevice;
class Mesh;
struct VertexChannelBindings;

// The current camera's world-to-camera matrix; false when there is no
// current camera. The camera module installs it; unset means no camera.
using CurrentCameraViewMatrixHook = bool (*)(Matrix4x4f& view);
void SetCurrentCameraViewMatrixHook(CurrentCameraViewMatrixHook hook);
// Asks the hook (false without one); camera-facing geometry reads it too.
bool GetCurrentCameraViewMatrix(Matrix4x4f& view);

// Sub-mesh -1 draws every sub-mesh in order; others are clamped to the last.
void DrawMeshNow(GfxDevice& device, const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix,
                 int subMesh);
// The matrix from the rotation and position, without scale.
void DrawMeshNowAt(GfxDevice& device, const VertexChannelBindings& channels, Mesh& mesh, const Vector3f& position,
                   const Quaternionf& rotation, int subMesh);
// transformType: the device's transform type bits for the matrix.
void DrawMeshNowInternal(GfxDevice& device, const VertexChannelBindings& channels, Mesh& mesh,
                         const Matrix4x4f& matrix, int subMesh, int transformType);
