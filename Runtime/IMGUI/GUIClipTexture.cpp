#include "Runtime/IMGUI/GUIClipTexture.h"

#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
// The opaque texels span 14 of the texture's 16: from 1/16 to 15/16.
const float kInnerScale = 0.875f;
const float kInnerOffset = 0.0625f;
// The place of "_GUIClipTextureMatrix" in the device's built-in matrix table.
const int kGUIClipTextureMatrixIndex = 13;

// Scale and offset of one axis; an empty extent lands on the frame texel 0.
void SetAxis(Matrix4x4f& m, int axis, float origin, float extent)
{
    const float scale = extent > 0.0f ? kInnerScale / extent : 0.0f;
    m.Get(axis, axis) = scale;
    m.Get(axis, 3) = extent > 0.0f ? kInnerOffset - origin * scale : 0.0f;
}
}

Matrix4x4f ComputeGUIClipTextureMatrix(const Rectf& rect)
{
    Matrix4x4f m;
    SetAxis(m, 0, rect.x, rect.width);
    SetAxis(m, 1, rect.y, rect.height);
    m.Get(2, 2) = 0.0f;
    m.Get(2, 3) = 1.0f;
    m.Get(3, 3) = 1.0f;
    return m;
}

void SetClipRect(const Rectf& rect)
{
    if (!IsGfxDevice())
        return;
    GetGfxDevice().GetBuiltinParamValues().Matrix(kGUIClipTextureMatrixIndex) = ComputeGUIClipTextureMatrix(rect);
}
