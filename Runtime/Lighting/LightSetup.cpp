/*
 * Converts lights into the numbers shaders expect, looking each built-in's index up by name
 * through one shared table and writing the values straight into the device's store. The forward
 * functions are built from the same small steps for position, matrix, keyword and colour, while
 * the vertex-light path works from a cache kept in each light and converts it to view space. Since
 * the store and keyword set keep their contents between calls, unused slots are blanked and the
 * previous light kind is switched off before a new one goes on. The attenuation helpers and the
 * scissor functions stand apart from this flow.
 */
#include "Runtime/Lighting/LightSetup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
constexpr int kLightKindCount = 5;          // keywords 0-4: SPOT .. POINT_COOKIE
constexpr int kKeywordVertexLightOn = 24;
constexpr int kMaxVertexLights = 8;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// Indices of the light built-ins, looked up once.
struct LightBuiltins
{
    int worldSpaceLightPos = BuiltinVectorIndexOf("_WorldSpaceLightPos0");
    int lightColor0 = BuiltinVectorIndexOf("_LightColor0");
    int lightMatrix = BuiltinMatrixIndexOf("_LightMatrix0");
    int fourPosX = BuiltinVectorIndexOf("kyvex_4LightPosX0");
    int fourPosY = BuiltinVectorIndexOf("kyvex_4LightPosY0");
    int fourPosZ = BuiltinVectorIndexOf("kyvex_4LightPosZ0");
    int fourAtten = BuiltinVectorIndexOf("kyvex_4LightAtten0");
    int color = BuiltinVectorIndexOf("kyvex_LightColor0");           // 8 in a row
    int position = BuiltinVectorIndexOf("kyvex_LightPosition0");     // 8 in a row
    int spotDirection = BuiltinVectorIndexOf("kyvex_SpotDirection0"); // 8 in a row
    int atten = BuiltinVectorIndexOf("kyvex_LightAtten0");           // 8 in a row
    int vertexLightParams = BuiltinVectorIndexOf("kyvex_VertexLightParams");
};

const LightBuiltins& Builtins()
{
    // A function-local static runs the name lookups at the first call rather than during static
    // initialisation, and later calls reuse the indices.
    static const LightBuiltins builtins;
    return builtins;
}

void ClearLightKindKeywords(ShaderKeywordSet& keywords)
{
    for (int i = 0; i < kLightKindCount; ++i)
        keywords.Disable(i);
}

void WriteWorldSpaceLightPos(BuiltinShaderParamValues& values, const Light& light)
{
    // The w component tells shaders how to read xyz: 0 marks a direction towards the light, hence
    // the negated forward axis, and 1 marks a world position.
    if (light.GetType() == kLightDirectional)
    {
        const Vector3f toLight = -light.GetWorldForward();
        SetBuiltinVectorValue(values, Builtins().worldSpaceLightPos, toLight.x, toLight.y, toLight.z, 0.0f);
    }
    else
    {
        const Vector3f& p = light.GetWorldPosition();
        SetBuiltinVectorValue(values, Builtins().worldSpaceLightPos, p.x, p.y, p.z, 1.0f);
    }
}

Vector3f Transform3x3(const Matrix4x4f& m, const Vector3f& v) { return m.MultiplyVector3(v); }
} // namespace

// Range 10 gives 0.25, so at full range the falloff 1 / (1 + 0.25 x 100) is 1/26, about 0.04. The
// range must not be zero.
float LightQuadAttenuation(float range) { return 25.0f / (range * range); }

float LightAttenuationAt(const Light& light, float squaredDistance)
{
    // Works on the squared distance, which spares callers a square root. Range 10 and distance 5
    // give 1 / (1 + 0.25 x 25), about 0.14. The result has no cut-off at the range, unlike
    // LightAttenuationCurve.
    return 1.0f / (1.0f + LightQuadAttenuation(light.GetRange()) * squaredDistance);
}

float LightAttenuationCurve(float x)
{
    const float a = 1.0f / (1.0f + 25.0f * x);
    // x = 0.64 is 80 % of the range, because x is a squared ratio. Up to there the plain falloff
    // applies.
    if (x < 0.64f)
        return a;
    // The last stretch is multiplied by a ramp from 1 at x = 0.64 to 0 at x = 1, so the curve
    // meets both neighbours without a step. At x = 0.82 the ramp is 0.5 and the result about
    // 0.0465 x 0.5 = 0.023.
    if (x <= 1.0f)
        return a * (1.0f - (x - 0.64f) / 0.36f);
    return 0.0f;
}

void ApplyLightKeyword(const Light& light, ShaderKeywordSet& keywords)
{
    // Enabling alone would leave the previous light's kind on beside the new one, so all kinds go
    // off first.
    ClearLightKindKeywords(keywords);
    keywords.Enable(light.GetLightKind());
}

void ApplyColorAndTexture(GfxDevice& device, const Light& light, float fade)
{
    const ColorRGBAf& c = light.GetFinalColor();
    SetBuiltinVectorValue(device.GetBuiltinParamValues(), Builtins().lightColor0, c.r * fade, c.g * fade, c.b * fade,
                          c.a * fade);
    static const FastPropertyName lightTexture("_LightTexture0");
    const Texture* texture = InstanceIDToObjectOfClass<Texture>(light.GetLightTextureInstanceID());
    Quillform::PropertySheet* globals = GetGlobalShaderState().properties;
    // If the texture does not resolve, the sheet keeps whatever _LightTexture0 it held before.
    if (texture != nullptr && globals != nullptr)
        globals->SetTexture(lightTexture.index, texture);
}

void ComputeLightMatrix(GfxDevice& device, const Light& light)
{
    const int index = Builtins().lightMatrix;
    // A negative index cannot address the matrix store, so it ends here just like mode 3.
    if (index < 0 || light.GetLightMatrixMode() == 3)
        return;
    Matrix4x4f m;
    switch (light.GetLightMatrixMode())
    {
    case 0: // spot: w = 2 tan(half angle) z / range
    {
        Matrix4x4f projection;
        // With a half angle of 45 degrees the cotangent is 1. At range 10 and z = 5 the cone's
        // edge lies at x = 5, which scales to 0.5 while w becomes 2 x 0.5 = 1. After the divide by
        // w the cone thus spans -0.5 to 0.5 at every depth.
        projection.Get(3, 2) = 2.0f / light.GetCotanHalfSpotAngle();
        projection.Get(3, 3) = 0.0f;
        const float s = 1.0f / light.GetRange();
        m = projection * Matrix4x4f().SetScale(Vector3f(s, s, s));
        break;
    }
    case 1: // point
    {
        // Scales the range to length 1, so the squared length of the result is the normalised
        // squared distance that LightAttenuationCurve takes: 5 units away at range 10 gives 0.25.
        const float s = 1.0f / light.GetRange();
        m.SetScale(Vector3f(s, s, s));
        break;
    }
    default: // directional with cookie
    {
        // Centres the cookie on the light's axis: with a size of 10, local x from -5 to 5 becomes
        // 0 to 1. Depth is flattened to 0 because the cookie does not vary along the light's
        // direction.
        const float s = 1.0f / light.GetCookieSize();
        m = Matrix4x4f().SetTranslate(Vector3f(0.5f, 0.5f, 0.0f)) * Matrix4x4f().SetScale(Vector3f(s, s, 0.0f));
        break;
    }
    }
    // The right-hand matrix acts first: world space to light space, then the scaling or projection
    // chosen above.
    device.GetBuiltinParamValues().Matrix(index) = m * light.GetWorldToLocalMatrix();
}

void WriteForwardAddLight(GfxDevice& device, ShaderKeywordSet& keywords, const Light& light, float fade)
{
    // Only the colour takes the fade; position and matrix are independent of it. The vertex-light
    // keyword is not touched here.
    WriteWorldSpaceLightPos(device.GetBuiltinParamValues(), light);
    ComputeLightMatrix(device, light);
    ApplyLightKeyword(light, keywords);
    ApplyColorAndTexture(device, light, fade);
}

void WriteForwardBaseLights(GfxDevice& device, ShaderKeywordSet& keywords, const ObjectLightSet& set)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const LightBuiltins& b = Builtins();
    const int count = std::min(set.vertexLightCount, 4);
    if (count > 0)
    {
        // Slots beyond count keep these defaults and get a black colour below, so they add no
        // light.
        float x[4] = {}, y[4] = {}, z[4] = {}, atten[4] = {1, 1, 1, 1};
        const CulledLight* const* lights = set.GetVertexLights();
        for (int j = 0; j < 4; ++j)
        {
            ColorRGBAf color(0, 0, 0, 0);
            if (j < count)
            {
                float fade = 1.0f;
                // The first vertex light gets the complement of the last pixel light's fade, so
                // the two sum to 1: a pixel fade of 0.75 gives 0.25 here. This case is tested
                // first and therefore wins when a single light is both first and last.
                if (j == 0 && set.lastPixelLightFade != 1.0f)
                    fade = 1.0f - set.lastPixelLightFade;
                else if (j == count - 1)
                    fade = set.lastVertexLightFade;
                const Light& light = *lights[j]->light;
                const ColorRGBAf& c = light.GetFinalColor();
                color = ColorRGBAf(c.r * fade, c.g * fade, c.b * fade, c.a * fade);
                const Vector3f& p = light.GetWorldPosition();
                x[j] = p.x;
                y[j] = p.y;
                z[j] = p.z;
                atten[j] = LightQuadAttenuation(light.GetRange());
            }
            // Written for all four slots, used or not, so no colour of an earlier object survives.
            SetBuiltinVectorValue(values, b.color + j, color.r, color.g, color.b, color.a);
        }
        // One vector per axis rather than per light, which lets a shader work on four lights with
        // each vector operation.
        SetBuiltinVectorValue(values, b.fourPosX, x[0], x[1], x[2], x[3]);
        SetBuiltinVectorValue(values, b.fourPosY, y[0], y[1], y[2], y[3]);
        SetBuiltinVectorValue(values, b.fourPosZ, z[0], z[1], z[2], z[3]);
        SetBuiltinVectorValue(values, b.fourAtten, atten[0], atten[1], atten[2], atten[3]);
        keywords.Enable(kKeywordVertexLightOn);
    }
    else
        keywords.Disable(kKeywordVertexLightOn);

    if (set.mainLight != nullptr)
    {
        // The main light's type is not tested: it is written as a direction with w = 0, so it has
        // to be a directional light.
        const Light& main = *set.mainLight->light;
        const Vector3f toLight = -main.GetWorldForward();
        SetBuiltinVectorValue(values, b.worldSpaceLightPos, toLight.x, toLight.y, toLight.z, 0.0f);
        ComputeLightMatrix(device, main);
        ApplyLightKeyword(main, keywords);
        ApplyColorAndTexture(device, main, 1.0f);
    }
    else
    {
        // No main light: black, from a valid direction (w = 0), so that the
        // shaders neither normalize a zero vector nor take the position a
        // previous additive light left for a point light's.
        SetBuiltinVectorValue(values, b.worldSpaceLightPos, 0, 0, 1, 0);
        SetBuiltinVectorValue(values, b.lightColor0, 0, 0, 0, 0);
    }
}

void WriteVertexLights(GfxDevice& device, ShaderKeywordSet& keywords, int count, const CulledLight* const* lights)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const LightBuiltins& b = Builtins();
    const Matrix4x4f& view = device.GetViewMatrix();
    // The lower bound makes a negative count act like zero, and the upper one keeps the writes
    // inside the eight consecutive slots of each array.
    const int n = std::clamp(count, 0, kMaxVertexLights);
    bool anySpot = false, anyLocal = false;
    for (int i = 0; i < n; ++i)
    {
        const CulledLight& culled = *lights[i];
        Light& light = *culled.light;
        // The cache is brought up to date on demand, and the flag is cleared only after the
        // refresh. All values below come from the cache, so skipping this would draw with outdated
        // light data.
        if (light.IsVertexLightCacheDirty())
        {
            light.RefreshVertexLightCache();
            light.ClearVertexLightCacheDirty();
        }
        const VertexLightCache& cache = light.GetVertexLightCache();
        const ColorRGBAf& c = cache.color;
        SetBuiltinVectorValue(values, b.color + i, c.r * culled.fade, c.g * culled.fade, c.b * culled.fade, 1.0f);
        const Vector3f position(cache.position.x, cache.position.y, cache.position.z);
        if (cache.type == kLightDirectional)
        {
            // For a directional light the cached position holds a direction. It is therefore
            // rotated without translation, and negated to point towards the light.
            const Vector3f d = -Transform3x3(view, position);
            SetBuiltinVectorValue(values, b.position + i, d.x, d.y, d.z, 0.0f);
        }
        else
        {
            const Vector3f p = view.MultiplyPoint3(position);
            SetBuiltinVectorValue(values, b.position + i, p.x, p.y, p.z, 1.0f);
        }
        const float range2 = cache.range * cache.range;
        if (cache.spotAngle > 0.0f)
        {
            anySpot = true;
            const Vector3f direction(cache.spotDirection.x, cache.spotDirection.y, cache.spotDirection.z);
            const Vector3f d = -Transform3x3(view, direction);
            SetBuiltinVectorValue(values, b.spotDirection + i, d.x, d.y, d.z, 0.0f);
            const float angle = cache.spotAngle * kDegreesToRadians;
            // A shader can get the cone falloff as (cosine - x) x y, which is 0 at half the spot
            // angle and 1 at a quarter of it. For 60 degrees, x = cos 30 = 0.866 and y = 1 /
            // (0.966 - 0.866), about 10.
            const float c2 = std::cos(angle / 2.0f), c4 = std::cos(angle / 4.0f);
            // For very narrow cones both cosines can round to the same float; 1 then stands in for
            // a division by zero.
            const float inverse = c4 != c2 ? 1.0f / (c4 - c2) : 1.0f;
            SetBuiltinVectorValue(values, b.atten + i, c2, inverse, cache.quadAttenuation, range2);
        }
        else
        {
            // With x = -1 and y = 1 the cone term (cosine + 1) is at least 1 for any cosine from 0
            // up, so lights without a cone are not cut off.
            SetBuiltinVectorValue(values, b.spotDirection + i, 0.0f, 0.0f, 1.0f, 0.0f);
            SetBuiltinVectorValue(values, b.atten + i, -1.0f, 1.0f, cache.quadAttenuation, range2);
        }
        anyLocal |= cache.type != kLightDirectional;
    }
    // Blanks the remaining slots so that lights of an earlier call do not linger. A black colour
    // with a unit direction is enough; spot direction and attenuation are left alone.
    for (int i = n; i < kMaxVertexLights; ++i)
    {
        SetBuiltinVectorValue(values, b.color + i, 0.0f, 0.0f, 0.0f, 0.0f);
        SetBuiltinVectorValue(values, b.position + i, 0.0f, 0.0f, 1.0f, 0.0f);
    }
    SetBuiltinVectorValue(values, b.vertexLightParams, static_cast<float>(n), 0.0f, 1.0f, 0.0f);
    ClearLightKindKeywords(keywords);
    // One spot light selects the spot variant for the whole group, even among point lights. With
    // directional lights only, or none, neither keyword is on.
    if (anySpot)
        keywords.Enable(kLightKindSpot);
    else if (anyLocal)
        keywords.Enable(kLightKindPoint);
}

void ApplyLightScissor(GfxDevice& device, const Rectf& rect, const RectInt& viewport)
{
    // Rounds the edges, not the size, so rectangles that touch share a pixel edge without gap or
    // overlap. In a viewport 101 wide, the halves 0 to 0.5 and 0.5 to 1 become pixels 0 to 51 and
    // 51 to 101.
    const int x = static_cast<int>(std::floor(rect.x * viewport.width + 0.5f)) + viewport.x;
    const int y = static_cast<int>(std::floor(rect.y * viewport.height + 0.5f)) + viewport.y;
    const int right = static_cast<int>(std::floor((rect.x + rect.width) * viewport.width + 0.5f)) + viewport.x;
    const int top = static_cast<int>(std::floor((rect.y + rect.height) * viewport.height + 0.5f)) + viewport.y;
    device.SetScissorRect(RectInt{x, y, right - x, top - y});
}

void RestoreLightScissor(GfxDevice& device, bool enabled, const RectInt& rect)
{
    // If no scissor was active before, rect is not read at all.
    if (enabled)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}
