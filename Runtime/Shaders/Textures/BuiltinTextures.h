#pragma once
// The small textures the engine generates at start-up: neutral fallbacks for
// shader texture properties ("white", "black", "bump", ...), lighting lookup
// tables (attenuation, halo, specular NHxRoughness), the cross-fade dither
// masks, a random-rotation noise texture and the default texture of each
// dimension. They are hidden objects never saved (hide flags 61), and the
// device's built-in texture parameters point at them. The volume textures
// exist only on devices with volume-texture support; the two lookup tables
// are 16-bit on devices with format 9, 8-bit alpha otherwise.
//
// Threading: main thread, after the graphics device exists. Ownership: the
// object model owns the textures; this code keeps their instance IDs.
#include <cstdint>
#include <functional>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Cubemap;
class Texture2D;

// Creates everything once; later calls return at once. Nothing without a
// graphics device.
void InitializeBuiltinTextures();

// Receives a pixel's address and its place.
using TexturePixelFill = std::function<void(uint8_t* pixel, int x, int y, int width, int height)>;
// A hidden texture never saved (hide flags 61) of one image, named `name`
// (unnamed for null): `fill` writes every pixel, rows from y = 0, pixels from
// x = 0, one pixel of the format's size after the other; then the texture is
// uploaded, its mipmaps rebuilt only when asked. The engine's built-in 8-bit
// textures and the GUI's clip texture are made this way.
Texture2D* CreateGUITexture(const char* name, int width, int height, int format, const TexturePixelFill& fill,
                            int colorSpace, bool mipmaps);

Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinBlackTexture();
Texture2D* GetBuiltinAttenuationTexture();
Texture2D* GetBuiltinHaloTexture();
Cubemap* GetBuiltinBlackCubeTexture();
TextureID GetBuiltinBlackTextureID();
TextureID GetBuiltinBlackCubeTextureID();

// The pixel generators, exposed for tests.
namespace BuiltinTexturePixels
{
// xorshift-128; the texture's state starts at (0, 1, 0x6C078966, 0x714ACB3F).
struct RandomState
{
    uint32_t x, y, z, w;
};
uint32_t NextRandom(RandomState& state);
// The rotation (c, -s, s) of the step's angle in 0..1 as RGBA bytes, A = R.
void RandomRotationPixel(uint32_t random, uint8_t rgba[4]);
uint8_t HaloAlpha(int x, int y, int width, int height);
// t in 0 .. 1 (x / width).
float Attenuation(float t);
float NHxRoughness(int x, int y, int width, int height);
// 16 layers of a 4 x 4 cell, layer L covering L pixels (L + 1 from L = 8).
void DitherMaskLayers(uint8_t out[256]);
// v x 255 + 0.5 (v x 65535 + 0.5 for 16 bits), rounded down.
uint8_t ToByte(float v);
uint16_t ToShort(float v);
} // namespace BuiltinTexturePixels
