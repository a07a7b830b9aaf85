#pragma once
// Measuring a content with a style: the font the style draws with, its line
// height, the laid-out text, the size a content needs, its height at a given
// width, its smallest and largest width, and the mapping between character
// indices and caret positions. Text is laid out by the text module's cached
// generators (ITextRendering); nothing is kept here between calls, so callers
// ask again every time. Without the text module, or without any font, text
// measures 0 and has no generator.
//
// Each public call resolves the style's font once (a missing default font is
// reported once per call); the forms taking a Font are for callers that have
// resolved it already.
// Threading: main thread only.
#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"

class Font;
class GUIState;
struct GUIContent;
struct GUIStyle;
struct TextMeshGenerator;

// Text placed by the style's anchor, pixel-correct, with tab stops of 16.
constexpr float kGUITabSize = 16.0f;

// The style's font when it resolves to a live font; else the GUI default font
// (SetDefaultFont) when it resolves; else the built-in "Arial.ttf"; null when
// even that is missing.
Font* GetFont(const GUIStyle& style);
// GetFont, but null at once without the text module (nothing to lay text out with).
Font* GetTextFont(const GUIStyle& style);
// The GUI default font behind every style without a font of its own; null clears it.
void SetDefaultFont(Font* font);

// One line of the style's text (pixels); 0 without a font. A font size of
// the style's own counts up to 500.
float GetLineHeight(const GUIStyle& style);
float GetLineHeight(const GUIStyle& style, const Font* font);

// GUI colour x content colour x the normal state's text colour, half alpha
// while the GUI is disabled, as 8-bit RGBA.
ColorRGBA32 GetMeasuringColor(const GUIState& state, const GUIStyle& style);

// The content's text laid out in `rect` minus the style's padding (wrapped at
// that width when the style wraps, less the width of an image fitted beside
// it); null without the text module or a font, and for a wrapping image-only
// style.
TextMeshGenerator* GetTextGenerator(const GUIState& state, const GUIStyle& style, const Rectf& rect,
                                    const GUIContent& content, const ColorRGBA32& color);
TextMeshGenerator* GetTextGenerator(const GUIState& state, const GUIStyle& style, Font* font, const Rectf& rect,
                                    const GUIContent& content, const ColorRGBA32& color);

// The width an image of `imageWidth` x `imageHeight` takes when scaled (never
// up) to fit `size`: floor(width x scale + 0.5).
float FittedImageWidth(const Vector2f& size, float imageWidth, float imageHeight);

// The size the content needs with the style, padding included; fixed sizes win.
Vector2f CalcSize(const GUIState& state, const GUIStyle& style, const GUIContent& content);
// The height the content needs at `width`, padding included; a fixed height wins.
float CalcHeight(const GUIState& state, const GUIStyle& style, const GUIContent& content, float width);
// The narrowest and widest the content can be laid out, padding included.
// Without the text module both stay as they were.
void CalcMinMaxWidth(const GUIState& state, const GUIStyle& style, const GUIContent& content, float& minWidth,
                     float& maxWidth);

// The caret position before character `index` of the content laid out in
// `rect` (content and clip offsets included); (0, 0) without a generator.
Vector2f GetCursorPixelPosition(const GUIState& state, const GUIStyle& style, const Rectf& rect,
                                const GUIContent& content, int index);
Vector2f GetCursorPixelPosition(const GUIState& state, const GUIStyle& style, Font* font, const Rectf& rect,
                                const GUIContent& content, int index);
// The character index whose caret lies nearest to `point`; 0 without a generator.
int GetCursorStringIndex(const GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                         const Vector2f& point);

// a x b, channel by channel.
inline ColorRGBAf MultiplyColors(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}
