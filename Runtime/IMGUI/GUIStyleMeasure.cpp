/*
 * Works out sizes, line heights and caret positions by asking the text module for a laid-out
 * generator, reading its bounds and combining text, image and padding as the style's image
 * position demands. CalcSize, CalcHeight and the cursor functions go through GetTextGenerator,
 * which derives the wrap width and returns null when there is nothing to lay out; that null
 * becomes a zero text size, position or index. CalcMinMaxWidth asks the module directly, since it
 * needs the unwrapped width. The one piece of state kept here is the ID of the default font, which
 * GetFont consults after the style's own.
 */
#include "Runtime/IMGUI/GUIStyleMeasure.h"

#include <algorithm>
#include <cmath>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIResources.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Shaders/Textures/Texture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGeneratorCache.h"

namespace
{
const int kAlignmentFromAnchor = 3;
const float kLineSpacing = 1.0f;
const float kHeightLimit = 1000.0f;  // the layout height CalcHeight measures in
// Values that style.imagePosition is compared with. Any other value falls into the default
// branches below, so in CalcHeight only the padding is left.
const int kImageLeft = 0;
const int kImageAbove = 1;
const int kImageOnly = 2;
const int kTextOnly = 3;

// Held as an instance ID, not a pointer: once the font is gone the ID no longer resolves, and
// GetFont moves on to the built-in font instead of touching a dead object. 0 means none is set.
int gDefaultFontID = 0;

bool HasText(const GUIContent& content)
{
    return content.text.length() > 0;
}

Vector2f ImageSize(const Texture* image)
{
    // A missing image counts as 0 x 0, so callers can add or compare sizes without a null check of
    // their own.
    return image ? Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight())) : Vector2f(0, 0);
}

Vector2f TextSize(const TextMeshGenerator* generator)
{
    return generator ? Vector2f(generator->bounds.width, generator->bounds.height) : Vector2f(0, 0);
}
}

Font* GetTextFont(const GUIStyle& style)
{
    return GetITextRendering() != nullptr ? GetFont(style) : nullptr;
}

Font* GetFont(const GUIStyle& style)
{
    if (Font* own = InstanceIDToObjectOfClass<Font>(style.font))
        return own;
    if (Font* fallback = InstanceIDToObjectOfClass<Font>(gDefaultFontID))
        return fallback;
    return GetDefaultFont();
}

void SetDefaultFont(Font* font)
{
    gDefaultFontID = font ? font->GetInstanceID() : 0;
}

float GetLineHeight(const GUIStyle& style)
{
    return GetLineHeight(style, GetFont(style));
}

float GetLineHeight(const GUIStyle& style, const Font* font)
{
    if (font == nullptr)
        return 0.0f;
    // Scales the font's line spacing to the style's size: size 24 on a font built at 12 with
    // spacing 15 gives 24 * 15 / 12 = 30. A style size of 0 means the font's own size, and a font
    // size of 0 would divide by zero; both use the spacing unscaled.
    if (style.fontSize != 0 && font->m_FontSize != 0)
        return float(std::min(style.fontSize, Font::kMaxFontSize)) * font->m_LineSpacing / float(font->m_FontSize);
    return font->m_LineSpacing;
}

ColorRGBA32 GetMeasuringColor(const GUIState& state, const GUIStyle& style)
{
    ColorRGBAf color = MultiplyColors(MultiplyColors(state.color, state.contentColor), style.normal().textColor);
    // Halved while still in floating point, before the conversion to 8 bits: a combined alpha of
    // 0.8 becomes 0.4.
    if (!state.enabled)
        color.a *= 0.5f;
    return color.ToColorRGBA32();
}

float FittedImageWidth(const Vector2f& size, float imageWidth, float imageHeight)
{
    // Keeps the divisions below away from zero.
    if (imageWidth <= 0.0f || imageHeight <= 0.0f)
        return 0.0f;
    // The tighter axis decides. A 65 x 40 image in a 100 x 20 area has ratios 1.54 and 0.5, so it
    // is halved to 32.5 and rounded to 33. The clamp stops enlargement at 1 and turns a negative
    // area, left when padding exceeds the rectangle, into 0.
    const float scale = std::clamp(std::min(size.x / imageWidth, size.y / imageHeight), 0.0f, 1.0f);
    return std::floor(imageWidth * scale + 0.5f);
}

TextMeshGenerator* GetTextGenerator(const GUIState& state, const GUIStyle& style, const Rectf& rect,
                                    const GUIContent& content, const ColorRGBA32& color)
{
    // Tested before GetTextFont so that no font is looked up for text that will not be laid out.
    // The overload below repeats the test because callers with a resolved font enter there.
    if (style.wordWrap && style.imagePosition == kImageOnly)
        return nullptr;
    return GetTextGenerator(state, style, GetTextFont(style), rect, content, color);
}

TextMeshGenerator* GetTextGenerator(const GUIState& state, const GUIStyle& style, Font* font, const Rectf& rect,
                                    const GUIContent& content, const ColorRGBA32& color)
{
    ITextRendering* text = GetITextRendering();
    if (text == nullptr || font == nullptr || (style.wordWrap && style.imagePosition == kImageOnly))
        return nullptr;
    // Stays 0 for a style that does not wrap, which asks for unwrapped text; `rect` then has no
    // influence on the layout.
    float wrapWidth = 0.0f;
    if (style.wordWrap)
    {
        const Rectf contentRect = style.padding().Remove(rect);
        wrapWidth = contentRect.width;
        // Only an image to the left takes width from the text. With a rectangle 200 wide, 10 of
        // padding on each side and an image fitted to 33, the text wraps at 200 - 20 - 33 = 147.
        if (style.imagePosition == kImageLeft)
            if (const Texture* image = content.GetImage())
            {
                const Vector2f imageSize = ImageSize(image);
                wrapWidth -= FittedImageWidth(contentRect.GetSize(), imageSize.x, imageSize.y);
            }
    }
    return text->GetGenerator(content.text, font, style.alignment, kAlignmentFromAnchor, style.richText, true, color,
                              style.fontSize, style.fontStyle, wrapWidth, kGUITabSize, kLineSpacing,
                              state.pixelsPerPoint);
}

Vector2f CalcSize(const GUIState& state, const GUIStyle& style, const GUIContent& content)
{
    // With both sides fixed the answer needs no layout, so no font or generator is requested.
    if (style.fixedWidth != 0.0f && style.fixedHeight != 0.0f)
        return Vector2f(style.fixedWidth, style.fixedHeight);
    Vector2f text(0, 0);
    if (HasText(content) && style.imagePosition != kImageOnly)
        text = TextSize(GetTextGenerator(state, style, Rectf(), content, GetMeasuringColor(state, style)));
    const Texture* image = style.imagePosition != kTextOnly ? content.GetImage() : nullptr;
    const Vector2f picture = ImageSize(image);
    Vector2f size(0, 0);
    // For text of 40 x 12 and a 16 x 16 image, image left gives 56 x 16 and image above gives 40 x
    // 28.
    switch (style.imagePosition)
    {
    case kImageLeft: size = Vector2f(text.x + picture.x, std::max(text.y, picture.y)); break;
    case kImageAbove: size = Vector2f(std::max(text.x, picture.x), text.y + picture.y); break;
    case kImageOnly: size = picture; break;
    case kTextOnly: size = text; break;
    default: break;
    }
    if (style.imagePosition != kImageOnly && !HasText(content) && content.GetImage() == nullptr)
        size.y = GetLineHeight(style);  // an empty content is one line high
    // Each axis is decided separately, and a fixed value is taken as it is, without padding on
    // top.
    return Vector2f(style.fixedWidth != 0.0f ? style.fixedWidth : size.x + float(style.padding().horizontal()),
                    style.fixedHeight != 0.0f ? style.fixedHeight : size.y + float(style.padding().vertical()));
}

float CalcHeight(const GUIState& state, const GUIStyle& style, const GUIContent& content, float width)
{
    if (style.fixedHeight != 0.0f)
        return style.fixedHeight;
    const float imageHeight = ImageSize(content.GetImage()).y;
    float textHeight = 0.0f;
    // `width` is the outer width, since GetTextGenerator removes the padding itself. The height
    // limit affects only the scale of an image on the left, and through it the wrap width. Empty
    // text is laid out too, so its height comes from the generator's bounds and not from
    // GetLineHeight as in CalcSize.
    if (style.imagePosition != kImageOnly)
        textHeight = TextSize(GetTextGenerator(state, style, Rectf(0, 0, width, kHeightLimit), content,
                                               GetMeasuringColor(state, style)))
                         .y;
    float height = 0.0f;
    switch (style.imagePosition)
    {
    case kImageLeft: height = std::max(textHeight, imageHeight); break;
    case kImageAbove: height = textHeight + imageHeight; break;
    case kImageOnly: height = imageHeight; break;
    case kTextOnly: height = textHeight; break;
    default: break;
    }
    return height + float(style.padding().vertical());
}

void CalcMinMaxWidth(const GUIState& state, const GUIStyle& style, const GUIContent& content, float& minWidth,
                     float& maxWidth)
{
    if (style.fixedWidth != 0.0f)
    {
        // A fixed width is the outer width, so this returns before the padding is added.
        minWidth = maxWidth = style.fixedWidth;
        return;
    }
    ITextRendering* text = GetITextRendering();
    if (text == nullptr)
        return;
    // Measured unwrapped, in white; a size and style of the style's own only
    // go with a font of its own.
    float width = 0.0f;
    if (Font* font = GetFont(style))
    {
        const bool ownFont = InstanceIDToObjectOfClass<Font>(style.font) != nullptr;
        const TextMeshGenerator* generator = text->GetGenerator(
            content.text, font, style.alignment, kAlignmentFromAnchor, style.richText, true,
            ColorRGBA32(255, 255, 255, 255), ownFont ? style.fontSize : 0, ownFont ? style.fontStyle : 0, 0.0f,
            kGUITabSize, kLineSpacing, state.pixelsPerPoint);
        width = TextSize(generator).x;
    }
    // Wrapping text may be squeezed to 32 pixels, but text already narrower keeps its width: 150
    // wide gives 32 to 150, 20 wide gives 20 to 20.
    minWidth = style.wordWrap ? std::min(width, 32.0f) : width;
    maxWidth = width;
    if (const Texture* image = content.GetImage())
    {
        const float imageWidth = ImageSize(image).x;
        // An image-only style discards the text width measured above; a text-only style reaches
        // the default and ignores the image. Wrapping text 150 wide with a 16 wide image on its
        // left gives 48 to 166, before padding.
        switch (style.imagePosition)
        {
        case kImageOnly: minWidth = maxWidth = imageWidth; break;
        case kImageAbove:
            minWidth = std::max(minWidth, imageWidth);
            maxWidth = std::max(maxWidth, imageWidth);
            break;
        case kImageLeft:
            minWidth += imageWidth;
            maxWidth += imageWidth;
            break;
        default: break;
        }
    }
    minWidth += float(style.padding().horizontal());
    maxWidth += float(style.padding().horizontal());
}

Vector2f GetCursorPixelPosition(const GUIState& state, const GUIStyle& style, const Rectf& rect,
                                const GUIContent& content, int index)
{
    return GetCursorPixelPosition(state, style, GetTextFont(style), rect, content, index);
}

Vector2f GetCursorPixelPosition(const GUIState& state, const GUIStyle& style, Font* font, const Rectf& rect,
                                const GUIContent& content, int index)
{
    const TextMeshGenerator* generator =
        GetTextGenerator(state, style, font, rect, content, GetMeasuringColor(state, style));
    if (generator == nullptr)
        return Vector2f(0, 0);
    // The module pointer needs no check here, because GetTextGenerator returns a generator only
    // when the module is present.
    const Vector2f caret = GetITextRendering()->GetCursorPosition(*generator, style.padding().Remove(rect), index);
    return Vector2f(caret.x + style.contentOffset.x + style.clipOffset[0],
                    caret.y + style.contentOffset.y + style.clipOffset[1]);
}

int GetCursorStringIndex(const GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                         const Vector2f& point)
{
    const TextMeshGenerator* generator =
        GetTextGenerator(state, style, rect, content, GetMeasuringColor(state, style));
    if (generator == nullptr)
        return 0;
    // Takes off the offsets that GetCursorPixelPosition adds, so the two stay inverse and must
    // change together. With a content offset of 5 and a clip offset of -3, x = 100 is looked up at
    // 98.
    const Vector2f local(point.x - style.contentOffset.x - style.clipOffset[0],
                         point.y - style.contentOffset.y - style.clipOffset[1]);
    return GetITextRendering()->GetCursorIndexAtPosition(*generator, style.padding().Remove(rect), local);
}
