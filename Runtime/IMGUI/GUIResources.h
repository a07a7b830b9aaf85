#pragma once
// The GUI's drawing resources. Every rectangle, text and image is drawn
// through one of three built-in shaders and cut at the current clip
// rectangle by a tiny texture (opaque inside, a one-texel transparent frame;
// see GUIClipTexture.h), so that clipping works under any GUI matrix. Also
// the two process-wide defaults the GUI falls back to: the default font and
// the default skin.
//
// Everything is made on first use and kept for the process. The object
// model owns the texture and the materials (hidden, never saved); this code
// remembers instance IDs, so an object that went away is made or loaded
// again on the next request.
// Threading: main thread only; the lazy creation is not guarded.
#include <cstdint>

class Font;
class Object;
class Texture;
class Texture2D;
struct ColorRGBA32;
struct ColorRGBAf;
struct Rectf;
namespace Kyvex
{
class Material;
}

// The 16 x 16 one-byte alpha texture "KyvexGUIClip", bound as the global
// shader texture "_GUIClipTexture" when made.
Texture2D* GetGUIClipTexture();
// 255 inside, 0 on the one-texel frame.
uint8_t GUIClipTexel(int x, int y);

// Backgrounds, images, carets and selections ("Internal-GUITextureClip.shader").
Kyvex::Material* GetClipMaterial();
// Pictures drawn without their alpha, still clipped ("Internal-GUITextureBlit.shader").
Kyvex::Material* GetBlitMaterial();
// Text ("Internal-GUITextureClipText.shader").
Kyvex::Material* GetClipTextMaterial();

// The built-in "Arial.ttf"; null (and an ordinary log message) when missing.
Font* GetDefaultFont();
// The built-in skin "GameSkin/GameSkin.guiskin" (a script object); null when missing.
Object* GetDefaultSkin();

// Draws the texture into `rect` with unscaled borders (pixels) through the clip material.
void DrawTextureWithBorders(const Rectf& rect, Texture* texture, const ColorRGBAf& color, int left, int right, int top,
                            int bottom);
// The whole texture, no borders (carets, selections, underlines).
void DrawTextureSimple(const Rectf& rect, Texture* texture, const ColorRGBA32& color, Kyvex::Material* material);
