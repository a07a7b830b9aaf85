#pragma once
// The native style records of the immediate-mode GUI: rectangle offsets, the
// look of one interaction state, and a whole style (eight states, four
// offsets, font and text settings, fixed and stretchable sizes). Managed
// RectOffset and GUIStyle objects own one record each through their first
// field; skins hold many.
//
// The serialized form (Transfer) lists the fields in their stored order,
// which differs from the memory order below: "m_Name", the eight states
// "m_Normal" ... "m_OnFocused" (each a "GUIStyleState" of "m_Background" and
// "m_TextColor"), the four offsets "m_Border", "m_Margin", "m_Padding",
// "m_Overflow", "m_Font", font size, font style, alignment, word wrap, rich
// text, text clipping, image position, "m_ContentOffset", fixed width and
// height, stretch width and height. Texture and font references are
// instance IDs (0 = none) and cross the stream as object references.
//
// Plain value types: no thread rules of their own.
#include <string>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Color/StoredColor.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"

namespace guistyle_detail
{
// Meta flag of stored engine vectors and colours (shown as one value).
constexpr unsigned kVectorMetaFlag = 0x200000;

// An instance ID stored as an object reference of the named type.
struct StoredReference
{
    int& instanceID;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferPPtrData(instanceID); }
};

// The style's name: a string whose characters are aligned inside the field
// as well as after it, as script-visible styles describe their names.
struct StoredName
{
    std::string& text;
    static const char* GetTypeString() { return "string"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(text, 1);  // hidden characters
        transfer.Align();
    }
};
}

struct RectOffset
{
    int left = 0;    // pixels
    int right = 0;
    int top = 0;
    int bottom = 0;

    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    // The rectangle shrunk by the offsets (grown where they are negative).
    Rectf Remove(const Rectf& rect) const
    {
        return Rectf(rect.x + float(left), rect.y + float(top), rect.width - float(horizontal()),
                     rect.height - float(vertical()));
    }
    // The rectangle grown by the offsets.
    Rectf Add(const Rectf& rect) const
    {
        return Rectf(rect.x - float(left), rect.y - float(top), rect.width + float(horizontal()),
                     rect.height + float(vertical()));
    }
    bool operator==(const RectOffset&) const = default;

    static const char* GetTypeString() { return "RectOffset"; }
    // "m_Left", "m_Right", "m_Top", "m_Bottom".
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }
};
static_assert(sizeof(RectOffset) == 16, "a RectOffset is four ints");

struct GUIStyleState
{
    int background = 0;  // instance ID of a Texture2D; 0 = none
    ColorRGBAf textColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);

    bool operator==(const GUIStyleState&) const = default;

    static const char* GetTypeString() { return "GUIStyleState"; }
    // "m_Background" ("PPtr<Texture2D>"), "m_TextColor" ("ColorRGBA").
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        guistyle_detail::StoredReference backgroundReference{background};
        transfer.TransferWithTypeString(backgroundReference, "m_Background", "PPtr<Texture2D>");
        StoredColorRGBAf color{textColor, 1};
        transfer.Transfer(color, "m_TextColor", guistyle_detail::kVectorMetaFlag);
    }
};

struct GUIStyle
{
    static constexpr int kStateCount = 8;   // normal, hover, active, focused, then their "on" forms
    static constexpr int kOffsetCount = 4;  // border, margin, padding, overflow
    // Indices into `states`; the "on" forms follow at kOnNormal + the same order.
    enum StateIndex { kNormal = 0, kHover = 1, kActive = 2, kFocused = 3, kOnNormal = 4, kOnHover = 5, kOnActive = 6,
                      kOnFocused = 7 };
    // Indices into `offsets`.
    enum OffsetIndex { kBorder = 0, kMargin = 1, kPadding = 2, kOverflow = 3 };

    std::string name;
    GUIStyleState states[kStateCount];
    RectOffset offsets[kOffsetCount];
    int font = 0;                        // instance ID of a Font; 0 = the default font
    int alignment = 0;                   // text anchor 0..8
    bool wordWrap = false;
    bool richText = true;
    int textClipping = 0;                // 0 overflow, else clip
    int imagePosition = 0;               // 0 left, 1 above, 2 image only, 3 text only
    Vector2f contentOffset;              // pixels
    float clipOffset[2] = {0, 0};        // pixels; set by text fields, never stored
    float fixedWidth = 0;                // pixels; 0 = measured
    float fixedHeight = 0;
    int fontSize = 0;                    // 0 = the font's own size
    int fontStyle = 0;
    bool stretchWidth = true;
    bool stretchHeight = false;

    bool operator==(const GUIStyle&) const = default;

    const GUIStyleState& normal() const { return states[kNormal]; }
    const RectOffset& border() const { return offsets[kBorder]; }
    const RectOffset& margin() const { return offsets[kMargin]; }
    const RectOffset& padding() const { return offsets[kPadding]; }
    const RectOffset& overflow() const { return offsets[kOverflow]; }

    static constexpr const char* kStateNames[kStateCount] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                             "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    static constexpr const char* kOffsetNames[kOffsetCount] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};

    static const char* GetTypeString() { return "GUIStyle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        guistyle_detail::StoredName storedName{name};
        transfer.Transfer(storedName, "m_Name");
        transfer.Align();
        for (int i = 0; i < kStateCount; ++i)
            transfer.Transfer(states[i], kStateNames[i]);
        for (int i = 0; i < kOffsetCount; ++i)
            transfer.Transfer(offsets[i], kOffsetNames[i]);
        guistyle_detail::StoredReference fontReference{font};
        transfer.TransferWithTypeString(fontReference, "m_Font", "PPtr<Font>");
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.Transfer(fontStyle, "m_FontStyle");
        transfer.Transfer(alignment, "m_Alignment");
        transfer.Transfer(wordWrap, "m_WordWrap");
        transfer.Transfer(richText, "m_RichText");
        transfer.Align();
        transfer.Transfer(textClipping, "m_TextClipping");
        transfer.Transfer(imagePosition, "m_ImagePosition");
        transfer.Transfer(contentOffset, "m_ContentOffset", guistyle_detail::kVectorMetaFlag);
        transfer.Transfer(fixedWidth, "m_FixedWidth");
        transfer.Transfer(fixedHeight, "m_FixedHeight");
        transfer.Transfer(stretchWidth, "m_StretchWidth");
        transfer.Transfer(stretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};
