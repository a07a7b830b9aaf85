#include "Runtime/Lighting/ShadowMapSetup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Lighting/Light.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
constexpr int kShadowDepthBuffer16 = 1;

// The smallest power of two not below x; 1 for x below 1 (an empty view or
// light rectangle).
int ShadowNextPowerOfTwo(int x)
{
    int p = 1;
    while (p < x && p < (1 << 30))
        p <<= 1;
    return p;
}

bool ShadowFormatSupported(const ShadowMapSizeInputs& inputs, int format)
{
    return inputs.supportsRenderTextureFormat == nullptr || inputs.supportsRenderTextureFormat[format];
}

// The raw side of the map before the caps.
int ShadowMapSide(const ShadowMapSizeInputs& in, int shift)
{
    const float viewSide = std::max(in.viewWidth, in.viewHeight);
    const float lightSide = std::max(in.lightScreenWidth * in.viewWidth, in.lightScreenHeight * in.viewHeight);
    const bool bigMemory = in.videoMemoryMB >= 480.0f;
    int side;
    switch (in.lightType)
    {
    case kLightDirectional:
        side = ShadowNextPowerOfTwo(int(float(int(viewSide)) * 3.8f)) >> shift;
        return side < 32 ? 32 : std::min(side, std::min(bigMemory ? 4096 : 2048, in.maxRenderBufferSize));
    case kLightSpot:
        side = ShadowNextPowerOfTwo(int(2.0f * lightSide)) >> shift;
        return side < 16 ? 16 : std::min(side, std::min(bigMemory ? 2048 : 1024, in.maxRenderBufferSize));
    case kLightPoint:
        side = ShadowNextPowerOfTwo(int(lightSide)) >> shift;
        return side < 16 ? 16 : std::min(side, std::min(bigMemory ? 1024 : 512, in.maxCubeMapSize));
    default:
        return 128;
    }
}
} // namespace

int GetLightShadowResolution(int lightResolution, int qualityResolution)
{
    const int level = lightResolution != -1 ? lightResolution : qualityResolution;
    return std::clamp(level, 0, 3);
}

ShadowMapSize ComputeShadowMapSize(const ShadowMapSizeInputs& inputs)
{
    ShadowMapSize size;
    const int shift = 3 - std::clamp(inputs.resolutionLevel, 0, 3);
    size.width = size.height = ShadowMapSide(inputs, shift);

    if (inputs.lightType == kLightPoint)
    {
        if (!inputs.hasRenderToCubemap)
            return size;
        size.isCube = true;
        if (inputs.prefersPackedPointShadows)
        {
            if (!ShadowFormatSupported(inputs, kShadowMapFormatARGB32))
                return size;
            size.format = kShadowMapFormatARGB32;
        }
        else
        {
            size.format = -1;
            for (int format : {kShadowMapFormatRFloat, kShadowMapFormatRGFloat, kShadowMapFormatRHalf})
                if (ShadowFormatSupported(inputs, format))
                {
                    size.format = format;
                    break;
                }
            if (size.format < 0)
                return size;
        }
    }
    else
    {
        if (inputs.cascadeCount == 2)
            size.height = size.width / 2;
        size.format = inputs.hasNativeShadowMap ? kShadowMapFormatShadowMap : kShadowMapFormatDepth;
    }

    const int budgetKB = int(float(int(inputs.videoMemoryMB * 1024.0f) - int(inputs.usedTextureBytes / 1024)) * 0.3f);
    for (;;)
    {
        const unsigned bytes =
            RenderTexture::EstimateMemorySize(size.width, size.height, 1, size.format, kShadowDepthBuffer16,
                                              size.isCube ? kTexDimCube : kTexDim2D, false);
        if (int64_t(bytes / 1024) < budgetKB)
            break;
        const int width = size.width, height = size.height;
        size.width /= 2;
        size.height /= 2;
        if (height < 10 || width <= 9)
            break;
    }
    size.valid = size.width >= 5 && size.height >= 5;
    return size;
}

ShadowCascadeSplits ComputeShadowCascadeSplits(int cascadeCount, float nearClip, float shadowDistance,
                                               float cascade2Split, const Vector3f& cascade4Split)
{
    ShadowCascadeSplits splits;
    const int n = cascadeCount == 2 || cascadeCount == 4 ? cascadeCount : 1;
    splits.cascadeCount = n;
    splits.splitDistances[0] = nearClip;
    splits.splitDistances[n] = shadowDistance;
    splits.splitFractions[0] = 0.0f;
    splits.splitFractions[n] = 1.0f;
    if (n == 2)
        splits.splitFractions[1] = cascade2Split;
    if (n == 4)
    {
        splits.splitFractions[1] = cascade4Split.x;
        splits.splitFractions[2] = cascade4Split.y;
        splits.splitFractions[3] = cascade4Split.z;
    }
    for (int i = 1; i < n; ++i)
        splits.splitDistances[i] = nearClip + (shadowDistance - nearClip) * splits.splitFractions[i];
    for (int j = n + 1; j <= 4; ++j)
    {
        splits.splitDistances[j] = 1.01f * splits.splitDistances[j - 1];
        splits.splitFractions[j] = 1.01f * splits.splitFractions[j - 1];
    }
    return splits;
}

Matrix4x4f GetClipToShadowTextureMatrix()
{
    Matrix4x4f b;
    for (int axis = 0; axis < 3; ++axis)
    {
        b.Get(axis, axis) = 0.5f;
        b.Get(axis, 3) = 0.5f;
    }
    return b;
}

SpotShadowMatrices ComputeSpotShadowMatrices(const Vector3f& position, const Quaternionf& rotation,
                                             float spotAngleDegrees, float range)
{
    SpotShadowMatrices m;
    Matrix4x4f worldToLocal;
    worldToLocal.SetTRInverse(position, rotation);
    Matrix4x4f flipZ;
    flipZ.Get(2, 2) = -1.0f;
    m.view = flipZ * worldToLocal;
    const float cotangent = 1.0f / std::tan(spotAngleDegrees * 0.5f * 3.14159265358979f / 180.0f);
    m.projection.SetPerspectiveCotan(cotangent, 0.04f * range, range);
    m.worldToShadow = GetClipToShadowTextureMatrix() * m.projection * m.view;
    return m;
}

CubeShadowMatrices ComputeCubeShadowMatrices(const Vector3f& position, float range)
{
    // The x, y and z axes of each face, as rows of its view rotation.
    static const Vector3f kFaceAxes[6][3] = {
        {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
        {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
        {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
    };
    CubeShadowMatrices m;
    Matrix4x4f translate;
    translate.SetPosition(-position);
    for (int face = 0; face < 6; ++face)
    {
        Matrix4x4f rotation;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                rotation.Get(row, column) = (&kFaceAxes[face][row].x)[column];
        m.views[face] = rotation * translate;
        m.faceDirections[face] = -kFaceAxes[face][2];
        m.projections[face].SetPerspective(90.0f, 1.0f, std::min(0.01f, 0.01f * range), 1.01f * range);
    }
    return m;
}
