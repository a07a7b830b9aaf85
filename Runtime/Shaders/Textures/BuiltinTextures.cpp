/*
 * Generates the engine's small built-in textures in CPU memory, uploads them and points the
 * device's named texture parameters at them. InitializeBuiltinTextures drives it all: pixel
 * functions compute values, fill callbacks write them in the texture's format, and creation
 * helpers build the textures around them. The results go into file-level variables that the
 * getters read, so the getters have nothing to give until that call has run with a graphics
 * device. The parameters are set last, because they take their IDs from finished textures.
 */
#include "Runtime/Shaders/Textures/BuiltinTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/Texture3D.h"

namespace BuiltinTexturePixels
{
// Shifts the state down one word and mixes the old x into the new w. From the start state x is 0,
// so t is 0 and the first result is 0x714ACB3F ^ 0xE29 = 0x714AC516. A state of four zeros would
// yield zeros forever.
uint32_t NextRandom(RandomState& s)
{
    const uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

// Needs v in 0..1, which callers ensure: 0.5 gives 128 and 1.0 gives 255, but a result of 256
// would not fit the byte and the conversion would be undefined.
uint8_t ToByte(float v)
{
    return static_cast<uint8_t>(std::floor(v * 255.0f + 0.5f));
}

uint16_t ToShort(float v)
{
    return static_cast<uint16_t>(std::floor(v * 65535.0f + 0.5f));
}

void RandomRotationPixel(uint32_t random, uint8_t rgba[4])
{
    // The low 23 bits times 2^-23 give a fraction in 0..1 (1 excluded), then a full turn in
    // radians. For random = 0 the angle is 0 and the pixel becomes 255, 128, 128, 255.
    const float angle = static_cast<float>(random & 0x7FFFFF) * 1.1920930e-7f * 6.2831855f;
    const float s = std::sin(angle), c = std::cos(angle);
    const float channels[3] = {0.5f * c + 0.5f, 0.5f - 0.5f * s, 0.5f * s + 0.5f};
    for (int i = 0; i < 3; ++i)
        rgba[i] = ToByte(std::clamp(channels[i], 0.0f, 1.0f));
    rgba[3] = rgba[0];
}

uint8_t HaloAlpha(int x, int y, int width, int height)
{
    const int hx = width / 2, hy = height / 2;
    // The half-pixel offset measures from pixel centres, so the halo is symmetric: at width 64, x
    // = 31 and x = 32 give -0.0156 and +0.0156. Both sizes must be at least 2, or the half size is
    // 0 and divides by zero.
    const float u = (static_cast<float>(x - hx) + 0.5f) / static_cast<float>(hx);
    const float v = (static_cast<float>(y - hy) + 0.5f) / static_cast<float>(hy);
    const float r2 = u * u + v * v;
    // Alpha falls with the squared radius and is cut to 0 outside the unit circle, where 1 - r2
    // would be negative. In a 64 x 64 halo the corners are 0 and the four middle pixels 255.
    return r2 > 1.0f ? 0 : static_cast<uint8_t>((1.0f - r2) * 255.0f + 0.5f);
}

float Attenuation(float t)
{
    constexpr float kFadeStart = 0.64000005f;
    const float a = 1.0f / (1.0f + 25.0f * t);
    if (t < kFadeStart)
        return a;
    // The factor runs linearly from 1 at kFadeStart to 0 at t = 1, so the curve has no step at
    // either end. At t = 0.82 it is 1 / 21.5 x 0.5, about 0.023.
    return t <= 1.0f ? a * ((t - kFadeStart) / -0.35999995f + 1.0f) : 0.0f;
}

float NHxRoughness(int x, int y, int width, int height)
{
    const float n = std::pow(static_cast<float>(x) / static_cast<float>(width - 1), 0.25f);
    // Subtracting 0.5 instead of 1 keeps r below 1 in the last row: 63 / 63.5 = 0.992 for 64 rows.
    const float r = static_cast<float>(y) / (static_cast<float>(height) - 0.5f);
    // The argument is at most 0.968 + 0.03 = 0.998, so the logarithm stays below 0 and the
    // divisions by t are defined. The exponent p falls from about 3 million in row 0 to about 1.1
    // in row 63 of 64.
    const float t = std::log2((1.0f - r) * 0.968f + 0.03f);
    const float p = 0.25f * (10.0f / t) * (10.0f / t);
    float v = LinearToGamma(std::clamp((p + 2.0f) / 6.2831855f * std::pow(n, p) / 445.72195f, 0.0f, 1.0f));
    // In the last column n is 1, so the power no longer dims the lowest rows. This fades them in:
    // with 64 rows it touches rows 0 to 3, and row 0 becomes 0.
    if (x == width - 1 && r <= 0.05f)
        v *= r / 0.05f;
    return v;
}

void DitherMaskLayers(uint8_t out[256])
{
    // Ranks 0 to 7 occur once each and 9 fills the other eight places. As i stops at 7, a 9 is
    // never below i, so those places are set only in layers 8 to 15.
    static const uint8_t kPattern[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 16; ++j)
        {
            // Layers i and 15 - i are filled as complements. For i = 3, layer 3 sets the pixels
            // ranked 0, 1 and 2, and layer 12 sets the other 13.
            out[16 * i + j] = kPattern[j] < i ? 255 : 0;
            out[16 * (15 - i) + j] = kPattern[j] >= i ? 255 : 0;
        }
}
} // namespace BuiltinTexturePixels

namespace
{
using namespace BuiltinTexturePixels;

constexpr unsigned kBuiltinHideFlags = 61;

bool gInitialized = false;
// Only the random-rotation texture draws from this state, and from a fixed start, so its noise is
// the same on every run as long as pixels are filled in the same order.
RandomState gRandom = {0, 1, 0x6C078966u, 0x714ACB3Fu};
PPtr<Texture2D> gWhite, gBlack, gAttenuation, gHalo;
PPtr<Cubemap> gBlackCube;
TextureID gBlackTextureID = 0, gBlackCubeTextureID = 0;
TextureID gDefaultTextureIDs[6] = {};

using PixelFill = TexturePixelFill;

PixelFill Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Captures by value, because the callback is used after Solid has returned. It writes four
    // bytes per pixel, so it fits only four-byte formats.
    return [=](uint8_t* pixel, int, int, int, int) {
        const uint8_t rgba[4] = {r, g, b, a};
        std::memcpy(pixel, rgba, 4);
    };
}

// A lookup value as 16 bits (format 9) or 8-bit alpha.
PixelFill Lookup(int format, std::function<float(int x, int y, int width, int height)> value)
{
    // The format must be the one given to CreateGUITexture, which steps by that format's pixel
    // size: two-byte writes at one-byte steps would overlap and run past the last pixel.
    return [=](uint8_t* pixel, int x, int y, int width, int height) {
        const float v = value(x, y, width, height);
        if (format == kTexFormatTwoByteWithAlpha)
        {
            const uint16_t bits = ToShort(v);
            std::memcpy(pixel, &bits, 2);
        }
        else
            *pixel = ToByte(v);
    };
}

// A hidden engine texture that asks for no anisotropy (its upload or Apply
// hands that to the device).
template<class T>
T* NewHiddenTexture(const char* name)
{
    T* texture = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemTexture));
    texture->SetHideFlags(kBuiltinHideFlags);
    texture->GetSettings().m_Aniso = 0;
    if (name != nullptr)
        texture->SetName(name);
    return texture;
}

// With repeat, filtering at the border would blend the first texel with the last, which would
// spoil the ends of a lookup table.
void ClampAndApply(Texture& texture)
{
    texture.SetWrapMode(1);
    texture.ApplySettings();
}

// The built-in cubes are one colour on every face.
Cubemap* CreateBuiltinCubemap(const char* name, int size, const uint8_t rgba[4], int colorSpace)
{
    Cubemap* cube = NewHiddenTexture<Cubemap>(nullptr);
    // The size must be a power of two, since Cubemap::InitTexture refuses others. Flags 0 ask for
    // no mip chain, so filling level 0 of each face is enough.
    cube->InitTexture(size, size, kTexFormatRGBA32, 0, 6);
    cube->SetStoredColorSpace(colorSpace);
    cube->SetName(name);
    for (int face = 0; face < 6; ++face)
    {
        uint8_t* pixel = cube->GetImageData()->GetLevelData(face, 0);
        for (int i = 0; i < size * size; ++i, pixel += 4)
            std::memcpy(pixel, rgba, 4);
    }
    cube->UploadWithoutMipRebuild();
    ClampAndApply(*cube);
    return cube;
}

// Leaves the upload to the caller, who can still change the filter before calling Apply. `bytes`
// must hold the whole volume, such as 4 x 4 x 16 x 1 = 256 for the dither mask. A negative colour
// space keeps the one the texture already has.
Texture3D* CreateBuiltinTexture3D(const char* name, int width, int height, int depth, int format,
                                  const uint8_t* bytes, int colorSpace)
{
    Texture3D* volume = NewHiddenTexture<Texture3D>(nullptr);
    volume->InitTexture(width, height, depth, format, false);
    if (colorSpace >= 0)
        volume->SetStoredColorSpace(colorSpace);
    volume->SetName(name);
    std::memcpy(volume->GetWritableData(), bytes, static_cast<size_t>(width * height * depth * GetBytesPerPixel(format)));
    return volume;
}

TextureID IDOf(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : 0;
}

// Points the device's built-in texture parameter `name` at `texture` (none for null).
void SetBuiltinTexture(const char* name, const Texture* texture)
{
    int index = -1;
    // A name the device doesn't know is skipped without a message.
    if (!FindBuiltinTexEnv(name, index))
        return;
    Quillform::TexEnv env;
    float texelSize[4] = {}, hdr[4] = {};
    // The temporary TexEnv resolves which texture ID is in effect. Of the numbers it returns, only
    // the first two texel-size values go into the device's entry; the HDR values are dropped.
    env.SetBuiltinTextureInfo(texture, texelSize, -1, hdr, -1);
    BuiltinTexEnv& entry = GetGfxDevice().GetBuiltinParamValues().TexEnv(index);
    entry.textureID = env.effectiveTexture;
    entry.dimension = texture != nullptr ? texture->GetDimension() : kTexDimNone;
    entry.texelSize[0] = texelSize[0];
    entry.texelSize[1] = texelSize[1];
}

void SetBuiltinTextureParameters(Texture* white, Texture* black, Texture* red, Texture* grey, Texture* ramp,
                                 Texture* normal, Texture* blackCube, Texture* dither3D, Texture* dither2D,
                                 Texture* randomRotation, Texture* nhxRoughness)
{
    // Both spellings of grey are served, and several names share one texture. A null entry, as
    // dither3D is without volume support, sets its parameter to no texture.
    const std::pair<const char*, Texture*> assignments[] = {
        {"white", white}, {"black", black}, {"red", red}, {"gray", grey}, {"grey", grey},
        {"grayscaleRamp", ramp}, {"greyscaleRamp", ramp}, {"bump", normal}, {"blackCube", blackCube},
        {"lightmap", black}, {"kyvex_Lightmap", black}, {"kyvex_LightmapInd", black},
        {"kyvex_DynamicLightmap", black}, {"kyvex_DynamicDirectionality", black}, {"kyvex_DynamicNormal", black},
        {"_DitherMaskLOD", dither3D}, {"_DitherMaskLOD2D", dither2D}, {"kyvex_RandomRotation16", randomRotation},
        {"kyvex_NHxRoughness", nhxRoughness}, {"kyvex_SpecCube0", blackCube},
    };
    for (const auto& [name, texture] : assignments)
        SetBuiltinTexture(name, texture);
}
} // namespace

Texture2D* CreateGUITexture(const char* name, int width, int height, int format, const TexturePixelFill& fill,
                            int colorSpace, bool mipmapped)
{
    auto* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemTexture));
    texture->AwakeAfterLoad(kDidLoadFilledByCode);
    texture->SetHideFlags(kBuiltinHideFlags);
    texture->InitTexture(width, height, format, mipmapped ? kTextureInitMipMaps : 0, 1);
    texture->SetStoredColorSpace(colorSpace);
    if (name != nullptr)
        texture->SetName(name);
    texture->SetAnisoLevel(0);
    // The pointer runs on across row ends, so level 0 must be uncompressed and without row
    // padding: in a 256 x 2 RGBA32 image, pixel (3, 1) lies at byte (256 + 3) x 4 = 1036.
    uint8_t* pixel = texture->GetImageData()->GetLevelData(0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, pixel += GetBytesPerPixel(format))
            fill(pixel, x, y, width, height);
    if (mipmapped)
        texture->RebuildMipsAndUpload();
    else
        texture->UploadWithoutMipRebuild();
    return texture;
}

void InitializeBuiltinTextures()
{
    // Without a device this returns before the flag is set, so a later call can still do the work.
    if (gInitialized || !IsGfxDevice())
        return;
    gInitialized = true;
    const GpuCaps& caps = GetGpuCaps();
    const bool volumes = caps.has3DTexture;
    // Sixteen bits keep far more of the dark end: the attenuation of 0.07407 at x = 512 is stored
    // as 4854 of 65535, against 19 of 255 in 8 bits.
    const int lookupFormat = caps.supportsTextureFormat[kTexFormatTwoByteWithAlpha] ? kTexFormatTwoByteWithAlpha
                                                                                    : kTexFormatAlpha8;

    // Read the usual way as 2v - 1, this is close to (0, 0, 1), a normal without tilt. It holds
    // data, not colour, hence colour space 0 where white and black have 1.
    Texture2D* normal = CreateGUITexture("KyvexNormalMap", 4, 4, kTexFormatRGBA32, Solid(127, 127, 255, 127), 0, false);
    Texture2D* white = CreateGUITexture("KyvexWhite", 4, 4, kTexFormatRGBA32, Solid(255, 255, 255, 255), 1, false);
    Texture2D* black = CreateGUITexture("KyvexBlack", 4, 4, kTexFormatRGBA32, Solid(0, 0, 0, 0), 1, false);
    Texture2D* randomRotation = CreateGUITexture(
        "KyvexRandomRotation", 16, 16, kTexFormatRGBA32,
        [](uint8_t* pixel, int, int, int, int) { RandomRotationPixel(NextRandom(gRandom), pixel); }, 0, false);
    Texture2D* red = CreateGUITexture("KyvexRed", 4, 4, kTexFormatRGBA32, Solid(255, 0, 0, 0), 1, true);
    Texture2D* grey = CreateGUITexture("KyvexGrey", 4, 4, kTexFormatRGBA32, Solid(127, 127, 127, 127), 1, false);
    // x itself is the grey value, which works because the width is exactly 256.
    Texture2D* ramp = CreateGUITexture(
        "KyvexGrayscaleRamp", 256, 2, kTexFormatRGBA32,
        [](uint8_t* pixel, int x, int, int, int) { std::memset(pixel, x, 4); }, 0, false);
    ClampAndApply(*ramp);
    Texture2D* halo = CreateGUITexture(
        "KyvexHalo", 64, 64, kTexFormatAlpha8,
        [](uint8_t* pixel, int x, int y, int w, int h) { *pixel = HaloAlpha(x, y, w, h); }, 0, false);
    ClampAndApply(*halo);
    // t is x / 1024, so the last texel stands just short of 1 and isn't quite 0: it is stored as 7
    // in 16 bits and as 0 in 8.
    Texture2D* attenuation = CreateGUITexture(
        "KyvexAttenuation", 1024, 1, lookupFormat,
        Lookup(lookupFormat, [](int x, int, int w, int) { return Attenuation(static_cast<float>(x) / static_cast<float>(w)); }),
        0, false);
    ClampAndApply(*attenuation);
    const uint8_t zero[4] = {0, 0, 0, 0}, mid[4] = {128, 128, 128, 128};
    Cubemap* blackCube = CreateBuiltinCubemap("KyvexBlackCube", 1, zero, 1);
    Texture2D* default2D = CreateGUITexture("KyvexDefault2D", 16, 16, kTexFormatRGBA32, Solid(128, 128, 128, 128), 1, false);
    Texture3D* default3D = nullptr;
    if (volumes)
    {
        default3D = CreateBuiltinTexture3D("KyvexDefault3D", 1, 1, 1, kTexFormatRGBA32, mid, 1);
        default3D->Apply(false);
    }
    Cubemap* defaultCube = CreateBuiltinCubemap("KyvexDefaultCube", 1, mid, 1);

    uint8_t layers[256];
    DitherMaskLayers(layers);
    auto* dither2D = NewHiddenTexture<Texture2D>("KyvexDitherMask2D");
    // The same 256 bytes serve both masks: here the 16 cells are stacked, layer L starting at row
    // 4 x L, and in the volume each is a slice.
    dither2D->InitTexture(4, 64, kTexFormatAlpha8, 0, 1);
    std::memcpy(dither2D->GetImageData()->GetLevelData(0, 0), layers, sizeof layers);
    // Point filtering keeps the mask values at 0 or 255 and stops neighbouring layers from
    // blending.
    dither2D->SetFilterMode(0);
    dither2D->UploadWithoutMipRebuild();
    Texture3D* dither3D = nullptr;
    if (volumes)
    {
        dither3D = CreateBuiltinTexture3D("KyvexDitherMask3D", 4, 4, 16, kTexFormatAlpha8, layers, -1);
        dither3D->SetFilterMode(0);
        dither3D->Apply(false);
    }
    Texture2D* nhxRoughness = CreateGUITexture("KyvexNHxRoughness", 256, 64, lookupFormat,
                                                     Lookup(lookupFormat, NHxRoughness), 0, false);
    ClampAndApply(*nhxRoughness);

    gWhite = white;
    gBlack = black;
    gAttenuation = attenuation;
    gHalo = halo;
    gBlackCube = blackCube;
    gBlackTextureID = black->GetTextureID();
    gBlackCubeTextureID = blackCube->GetTextureID();
    // Indexed by texture dimension. Slots 2 and 5 share the 2D default, and the 3D slot is 0 where
    // volumes are not supported.
    const TextureID defaults[6] = {0, 0, default2D->GetTextureID(), IDOf(default3D), defaultCube->GetTextureID(),
                                   default2D->GetTextureID()};
    std::copy(defaults, defaults + 6, gDefaultTextureIDs);
    SetBuiltinTextureParameters(white, black, red, grey, ramp, normal, blackCube, dither3D, dither2D, randomRotation,
                                nhxRoughness);
}

Texture2D* GetBuiltinWhiteTexture() { return gWhite; }
Texture2D* GetBuiltinBlackTexture() { return gBlack; }
Texture2D* GetBuiltinAttenuationTexture() { return gAttenuation; }
Texture2D* GetBuiltinHaloTexture() { return gHalo; }
Cubemap* GetBuiltinBlackCubeTexture() { return gBlackCube; }
TextureID GetBuiltinBlackTextureID() { return gBlackTextureID; }
TextureID GetBuiltinBlackCubeTextureID() { return gBlackCubeTextureID; }

namespace Quillform
{
TextureID GetDefaultTextureIDForDimension(int dimension)
{
    // A dimension outside the table gives 0, the same answer as before initialization.
    return dimension >= 0 && dimension < 6 ? gDefaultTextureIDs[dimension] : 0;
}
} // namespace Quillform
