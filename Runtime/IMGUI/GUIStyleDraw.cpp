/*
 * Paints a style in layers whose order matters: background, then text-field marks, then text and
 * image. Draw and DrawWithTextSelection snap the rectangle to pixels and ask ChooseState for the
 * look; DrawWithControlID first derives the interaction flags from the mouse, the hot control and
 * keyboard focus, then hands on to Draw. DrawContent measures text and image and lets
 * LayoutContent, plain arithmetic without device access, place them. The layers share one clip
 * rectangle: DrawBackground sets it to the visible rectangle, and a later step that narrows it has
 * to put it back.
 */
#include "Runtime/IMGUI/GUIStyleDraw.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawMeshWithChannels.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIEventDispatcher.h"
#include "Runtime/IMGUI/GUIResources.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleMeasure.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Text/TextOrigin.h"

namespace
{
const int kImageLeft = 0;
const int kImageAbove = 1;
const int kImageOnly = 2;
const int kTextOnly = 3;
// Both tables are indexed by the text anchor, three columns by three rows, and give the share of
// the free space that goes before the content. Anchor 5 gives 1 and 0.5: right edge, middle
// height.
const float kHorizontalAnchor[9] = {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1};
const float kVerticalAnchor[9] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 1, 1, 1};
// Below this a second position lies on the same line as the first.
const float kSameLineTolerance = 0.01f;

float Round(float value)
{
    // Halves go towards positive infinity, unlike std::round: 2.5 gives 3 and -2.5 gives -2.
    // Positions on either side of zero thus snap the same way, and a rectangle moved by whole
    // pixels keeps its snapped size.
    return std::floor(value + 0.5f);
}

bool Counts(const GUIStyleState& state)
{
    // Resolves the ID instead of comparing it with 0, so a nonzero ID that finds no Texture2D also
    // keeps the state from being chosen.
    return InstanceIDToObjectOfClass<Texture2D>(state.background) != nullptr;
}

// The colour with its alpha halved while the GUI is disabled.
ColorRGBAf WithEnabledAlpha(const GUIState& state, ColorRGBAf color)
{
    if (!state.enabled)
        color.a *= 0.5f;
    return color;
}

bool IsEmpty(const Rectf& rect)
{
    // Written as a negated test so that a NaN size counts as empty, just like the negative sizes
    // Intersect can return.
    return !(rect.width > 0.0f && rect.height > 0.0f);
}

Rectf Intersect(const Rectf& a, const Rectf& b)
{
    const float x = std::max(a.x, b.x);
    const float y = std::max(a.y, b.y);
    // Rectangles that don't meet give a negative size: spans 0..10 and 20..30 yield x 20 and width
    // -10. DrawContent checks for this with IsEmpty.
    return Rectf(x, y, std::min(a.GetXMax(), b.GetXMax()) - x, std::min(a.GetYMax(), b.GetYMax()) - y);
}

Rectf Moved(const Rectf& rect, float dx, float dy)
{
    return Rectf(rect.x + dx, rect.y + dy, rect.width, rect.height);
}

// The rectangle's size with the style's fixed sizes in place of its own.
Vector2f FixedSize(const GUIStyle& style, const Rectf& rect)
{
    // The axes are decided separately: a fixed width of 80 with fixed height 0 turns 100 x 20 into
    // 80 x 20.
    return Vector2f(style.fixedWidth != 0.0f ? style.fixedWidth : rect.width,
                    style.fixedHeight != 0.0f ? style.fixedHeight : rect.height);
}

bool ContainsMouse(const GUIState& state, const Rectf& rect)
{
    return rect.Contains(Vector2f(state.currentEvent->mousePosition[0], state.currentEvent->mousePosition[1]));
}

// Whether the content's text is drawn at all, so that no font is looked for when it is not.
bool DrawsText(const GUIStyle& style, const GUIContent& content)
{
    return style.imagePosition != kImageOnly && content.text.length() > 0;
}

void DrawBackground(const GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIStyleState& shown)
{
    // Set before the texture test, so the clip stands at the visible rectangle even when there is
    // no background to draw. DrawContent relies on that when it returns early.
    SetClipRect(state.clipState.GetVisibleRectLocal());
    Texture2D* background = InstanceIDToObjectOfClass<Texture2D>(shown.background);
    if (background == nullptr)
        return;
    const ColorRGBAf color = WithEnabledAlpha(state, MultiplyColors(state.color, state.backgroundColor));
    const RectOffset& border = style.border();
    // Overflow enlarges the background alone; content is laid out from the original rectangle.
    // With 2 pixels on each side, 100 x 20 at (10, 10) is painted as 104 x 24 at (8, 8).
    DrawTextureWithBorders(style.overflow().Add(rect), background, color, border.left, border.right, border.top,
                           border.bottom);
}

// The generator's mesh at the anchor point of `textRect`, through the clip-text material.
void DrawText(const Rectf& textRect, const TextMeshGenerator& generator, const ColorRGBAf& color)
{
    Font* font = InstanceIDToObjectOfClass<Font>(generator.font);
    Kyvex::Material* material = GetClipTextMaterial();
    if (font == nullptr || material == nullptr || generator.mesh == nullptr || !IsGfxDevice())
        return;
    static const int colorName = FastPropertyName::GetOrCreateIndex("_Color");
    static const int textureName = FastPropertyName::GetOrCreateIndex("_MainTex");
    material->SetColor(colorName, color);
    material->SetTexture(textureName, font->GetTexture());
    const Vector2f origin = GetTextOrigin(generator.anchor, generator.pixelCorrect, generator.bounds.height, textRect);
    GfxDevice& device = GetGfxDevice();
    // The text is moved into place by a translation in the view matrix, so the mesh itself stays
    // untouched. Both matrices are saved here and restored after the passes; otherwise whatever is
    // drawn next would be shifted by the text origin.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Matrix4x4f view;
    view.SetTranslate(Vector3f(origin.x, origin.y, 0.0f));
    device.SetViewMatrix(view);
    Shader* shader = material->GetShader();
    Mesh& mesh = *generator.mesh;
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const VertexChannelBindings* bindings =
                material->SetPass(pass, GetGlobalShaderState(), shader->GetActiveSubShaderIndex()))
            for (int subMesh = 0; subMesh < int(mesh.GetSubMeshCount()); ++subMesh)
                DrawMeshWithChannels(device, *bindings, mesh, subMesh);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void DrawContent(const GUIState& state, const GUIStyle& style, Font* font, const Rectf& rect,
                 const GUIContent& content, const GUIStyleState& shown)
{
    const ColorRGBAf imageColor = WithEnabledAlpha(state, MultiplyColors(state.color, state.contentColor));
    const ColorRGBAf textColor =
        WithEnabledAlpha(state, MultiplyColors(shown.textColor, MultiplyColors(state.color, state.contentColor)));
    const TextMeshGenerator* generator = nullptr;
    Vector2f textSize(0, 0);
    // When no text is drawn or no generator comes back, textSize stays zero, LayoutContent leaves
    // the text rectangle empty, and the image is placed as if there were no text.
    if (DrawsText(style, content))
        if ((generator = GetTextGenerator(state, style, font, rect, content, textColor.ToColorRGBA32())))
            textSize = Vector2f(generator->bounds.width, generator->bounds.height);
    Texture* image = style.imagePosition != kTextOnly ? content.GetImage() : nullptr;
    const Vector2f imageSize =
        image ? Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight())) : Vector2f(0, 0);
    const Rectf contentRect = style.padding().Remove(rect);
    const GUIContentLayout layout =
        LayoutContent(contentRect, imageSize, textSize, style.imagePosition, style.alignment, style.contentOffset);

    const Rectf visible = state.clipState.GetVisibleRectLocal();
    // This compares sizes, not positions: content that fits the padded rectangle is cut only at
    // the visible rectangle, even if contentOffset pushes it past the padding. One oversized axis
    // is enough to cut both.
    if (style.textClipping != 0 && (layout.size.x > contentRect.width || layout.size.y > contentRect.height))
    {
        const Rectf cut = Intersect(Moved(contentRect, style.contentOffset.x + style.clipOffset[0],
                                          style.contentOffset.y + style.clipOffset[1]),
                                    visible);
        // Nothing has narrowed the clip yet, so leaving here needs no restore.
        if (IsEmpty(cut))
            return;
        SetClipRect(cut);
    }
    else
        SetClipRect(visible);
    // A width of 0 is how LayoutContent reports a part that is not to be drawn.
    if (generator != nullptr && layout.text.width != 0.0f)
        DrawText(layout.text, *generator, textColor);
    if (image != nullptr && layout.image.width != 0.0f)
        DrawTextureSimple(layout.image, image, imageColor.ToColorRGBA32(), GetClipMaterial());
    SetClipRect(visible);
}

// The caret and selection geometry of a text field drawn in `rect`.
class TextFieldMarks
{
public:
    // Keeps references to the state, style and content, so an instance must not outlive the draw
    // call that made it. The padded rectangle and line height are computed once and shared by the
    // marks.
    TextFieldMarks(GUIState& state, const GUIStyle& style, Font* font, const Rectf& rect, const GUIContent& content)
        : m_State(state), m_Style(style), m_Font(font), m_Rect(rect), m_Content(content),
          m_ContentRect(style.padding().Remove(rect)), m_LineHeight(GetLineHeight(style, font))
    {
    }

    // The caret before character `index`; with `keepInside`, a caret at the
    // end of the text that would lie on or past the right edge moves 1 left.
    void DrawCaret(int index, const ColorRGBAf& color, bool keepInside) const
    {
        Vector2f caret = Position(index);
        // With a rectangle ending at x = 100, a caret at 100 moves to 99 and so fills the last
        // pixel column instead of falling outside. A caret before an existing character is left
        // where it is.
        if (keepInside && index >= m_Content.text.length() && caret.x >= m_Rect.GetXMax())
            caret.x -= 1.0f;
        Fill(Rectf(caret.x, caret.y, 1.0f, m_LineHeight), color);
    }

    void DrawSelection(int first, int last, const ColorRGBAf& color) const
    {
        // The selection may run backwards (cursor after select index); ordering the indices makes
        // start the earlier position in the text.
        const Vector2f start = Position(std::min(first, last));
        const Vector2f end = Position(std::max(first, last));
        if (!(end.y - kSameLineTolerance > start.y))
        {
            // The extra pixel covers the column where the end caret would stand: from x = 10 to 30
            // the fill is 21 wide.
            Fill(Rectf(start.x, start.y, end.x + 1.0f - start.x, m_LineHeight), color);
            return;
        }
        const float left = m_ContentRect.x;
        const float right = m_ContentRect.GetXMax();
        Fill(Rectf(start.x, start.y, right - start.x, m_LineHeight), color);
        // The full-width block between first and last line. With 20-pixel lines, start.y 0 and
        // end.y 40 it covers y 20 to 40; for a selection of two lines its height comes out as 0.
        Fill(Rectf(left, start.y + m_LineHeight, m_ContentRect.width, end.y - start.y - m_LineHeight), color);
        // A range ending exactly at the left edge takes in nothing of its last line, so the
        // one-pixel sliver is left out.
        if (end.x != left)
            Fill(Rectf(left, end.y, end.x + 1.0f - left, m_LineHeight), color);
    }

    // An underline under every line the range covers.
    void DrawUnderline(int first, int last, const ColorRGBAf& color) const
    {
        // The line is 3% of the line height but at least one pixel, with its lower edge at 95%. A
        // height of 20 gives thickness 1 at offset 18; a height of 100 gives 3 at offset 92.
        const float thickness = std::max(0.03f * m_LineHeight, 1.0f);
        const float below = 0.95f * m_LineHeight - thickness;
        Vector2f at = Position(std::min(first, last));
        const Vector2f end = Position(std::max(first, last));
        // Each pass underlines from the current position to the right edge and drops to the start
        // of the next line; the last line, ending at the range's end, is drawn after the loop.
        while (end.y - kSameLineTolerance > at.y)
        {
            Fill(Rectf(at.x, at.y + below, m_ContentRect.GetXMax() + 1.0f - at.x, thickness), color);
            at = Vector2f(m_ContentRect.x, at.y + std::ceil(m_LineHeight));
        }
        Fill(Rectf(at.x, at.y + below, end.x + 1.0f - at.x, thickness), color);
    }

    // Cuts at the content rectangle when the style clips text; true when the clip changed.
    bool ClipToContent() const
    {
        if (m_Style.textClipping == 0)
            return false;
        const Rectf cut = Moved(Intersect(m_ContentRect, m_State.clipState.GetVisibleRectLocal()),
                                m_Style.contentOffset.x + m_Style.clipOffset[0],
                                m_Style.contentOffset.y + m_Style.clipOffset[1]);
        SetClipRect(cut);
        return true;
    }

private:
    Vector2f Position(int index) const
    {
        const Vector2f p = GetCursorPixelPosition(m_State, m_Style, m_Font, m_Rect, m_Content, index);
        return Vector2f(p.x - m_Style.clipOffset[0], p.y - m_Style.clipOffset[1]);
    }
    void Fill(const Rectf& rect, const ColorRGBAf& color) const
    {
        // Marks are tinted by the general GUI colour only. Alpha is not halved for a disabled GUI
        // because both callers draw marks only while it is enabled.
        if (Texture2D* white = GetBuiltinWhiteTexture())
            DrawTextureSimple(rect, white, MultiplyColors(color, m_State.color).ToColorRGBA32(), GetClipMaterial());
    }

    GUIState& m_State;
    const GUIStyle& m_Style;
    Font* m_Font;
    Rectf m_Rect;
    const GUIContent& m_Content;
    Rectf m_ContentRect;
    float m_LineHeight;
};
}

GUIContentLayout LayoutContent(const Rectf& contentRect, const Vector2f& imageSize, const Vector2f& textSize,
                               int imagePosition, int alignment, const Vector2f& contentOffset)
{
    const float iw = imageSize.x, ih = imageSize.y, tw = textSize.x, th = textSize.y;
    const float cw = contentRect.width, ch = contentRect.height;
    float scale = 1.0f;
    // The image only ever shrinks, keeping its proportions, and text has first claim on the space.
    // A 64 x 32 image beside text 40 wide in a 72 x 32 rectangle gets min(32 / 64, 32 / 32) = 0.5
    // and becomes 32 x 16. If the text alone fills the width, the clamp gives 0 and the image
    // disappears. The test on iw also avoids dividing by zero when there is no image.
    if (iw > 0.0f)
    {
        if (imagePosition == kImageLeft)
            scale = std::clamp(std::min((cw - tw) / iw, ch / ih), 0.0f, 1.0f);
        else if (imagePosition == kImageAbove)
            scale = std::clamp(std::min(cw / iw, (ch - th) / ih), 0.0f, 1.0f);
        else if (imagePosition == kImageOnly)
            scale = std::min({cw / iw, ch / ih, 1.0f});
    }
    const float sw = iw > 0.0f ? Round(iw * scale) : iw;
    const float sh = iw > 0.0f ? Round(ih * scale) : ih;

    GUIContentLayout layout;
    switch (imagePosition)
    {
    case kImageLeft: layout.size = Vector2f(sw + tw, std::max(sh, th)); break;
    case kImageAbove: layout.size = Vector2f(std::max(tw, sw), sh + th); break;
    case kImageOnly: layout.size = Vector2f(sw, sh); break;
    case kTextOnly: layout.size = Vector2f(tw, th); break;
    // An unknown image position yields an empty layout, so neither part is drawn.
    default: return layout;
    }
    const float W = layout.size.x, H = layout.size.y;
    const bool anchored = alignment >= 0 && alignment <= 8;
    const float horizontal = anchored ? kHorizontalAnchor[alignment] : 0.0f;
    const float vertical = anchored ? kVerticalAnchor[alignment] : 0.0f;
    // The anchor share multiplies the free space. At anchor 4, content 40 x 20 in a 100 x 50
    // rectangle at (10, 10) lands at (40, 25). Free space is negative for oversized content, so a
    // width of 120 starts at 0 and hangs over both sides equally.
    const float X = Round(contentOffset.x + contentRect.x + horizontal * (cw - W));
    const float Y = Round(contentOffset.y + contentRect.y + vertical * (ch - H));
    switch (imagePosition)
    {
    case kImageLeft:
        if (sw > 0.0f)
            layout.image = Rectf(X, Y + (H - sh) / 2, sw, sh);
        // The one-pixel gap exists only beside a visible image; an image scaled down to nothing
        // leaves the text at X.
        if (tw > 0.0f)
            layout.text = Rectf(sw > 0.0f ? X + sw + 1.0f : X, Y + (H - th) / 2, tw, th);
        break;
    case kImageAbove:
        if (sw > 0.0f)
            layout.image = Rectf(Round(X + (W - sw) / 2), Y, sw, sh);
        if (tw > 0.0f)
            layout.text = Rectf(Round(X + (W - tw) / 2), Y + sh, tw, th);
        break;
    case kImageOnly:
        if (sw > 0.0f)
            layout.image = Rectf(Round(X + (W - sw) / 2), Y, sw, sh);
        break;
    default:
        if (tw > 0.0f)
            layout.text = Rectf(X, Y, tw, th);
        break;
    }
    return layout;
}

const GUIStyleState& ChooseState(const GUIState& state, const GUIStyle& style, const GUIDrawStates& states)
{
    const int first = states.on ? GUIStyle::kOnNormal : GUIStyle::kNormal;
    // Looks inside the chosen set of four, so a hover background in the normal set doesn't count
    // for a control that is on.
    auto counts = [&](int offset) { return Counts(style.states[first + offset]); };
    int candidate = -1;
    if (states.isHover && counts(GUIStyle::kHover))
        candidate = GUIStyle::kHover;
    // Later assignments override earlier ones, which sets the priority: hover, then focus, then
    // press. A focused control whose style has no focused background borrows the hover look, even
    // with the mouse elsewhere.
    if (states.hasKeyboardFocus)
    {
        if (counts(GUIStyle::kFocused))
            candidate = GUIStyle::kFocused;
        else if (counts(GUIStyle::kHover))
            candidate = GUIStyle::kHover;
    }
    if (states.isHover && states.isActive && counts(GUIStyle::kActive))
        candidate = GUIStyle::kActive;
    // The candidate is an offset into the set: on and pressed is 4 + 2 = 6, kOnActive.
    if (candidate != -1 && state.enabled)
        return style.states[first + candidate];
    // An "on" control falls back to plain normal when onNormal has no background. The final return
    // doesn't check for one, so a style without textures still supplies its text colour.
    if (states.on && counts(GUIStyle::kNormal))
        return style.states[GUIStyle::kOnNormal];
    return style.states[GUIStyle::kNormal];
}

void Draw(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
          const GUIDrawStates& states)
{
    const Vector2f size = FixedSize(style, rect);
    // Edges are rounded, not the size, so rectangles that touch before snapping still touch
    // afterwards. With x 0.4 and width 10.3 the edges become 0 and 11, making the drawn width 11.
    const float x0 = Round(rect.x), y0 = Round(rect.y);
    const float x1 = Round(rect.x + size.x), y1 = Round(rect.y + size.y);
    const Rectf visible = state.clipState.GetVisibleRectLocal();
    if (y1 < visible.y || y0 > visible.GetYMax())
        return;
    const Rectf drawn(x0, y0, x1 - x0, y1 - y0);
    GUIDrawStates shown = states;
    // Works on a copy, as the caller's states are const. Since ChooseState wants hover for the
    // pressed look too, disallowing hover suppresses both, while focus still shows.
    shown.isHover = states.isHover && state.controlState->hoverAllowed != 0;
    const GUIStyleState& chosen = ChooseState(state, style, shown);
    DrawBackground(state, style, drawn, chosen);
    DrawContent(state, style, DrawsText(style, content) ? GetTextFont(style) : nullptr, drawn, content, chosen);
}

void DrawWithControlID(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                       int controlID, bool on)
{
    const int hot = state.controlState->hotControl;
    const bool inside = ContainsMouse(state, rect);
    GUIDrawStates states;
    states.on = on;
    // The mouse is marked as used even if another control is hot; that other control only keeps
    // this one from showing hover. This stops controls from lighting up while one of them is being
    // dragged.
    if (inside && state.clipState.IsMouseInsideClip())
    {
        state.mouseUsed = 1;
        states.isHover = hot == controlID || hot == 0;
    }
    // While the button is held but the mouse has left the rectangle, the control stays hot without
    // looking pressed.
    states.isActive = hot == controlID && inside && state.enabled;
    states.hasKeyboardFocus = controlID == state.keyboardControl && state.enabled && state.showKeyboardFocus;
    Draw(state, style, rect, content, states);
}

void DrawWithTextSelection(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                           const GUIDrawStates& states, const GUITextSelection& selection)
{
    const Vector2f size = FixedSize(style, rect);
    const Rectf drawn(Round(rect.x), Round(rect.y), Round(size.x), Round(size.y));
    const GUIStyleState& chosen = ChooseState(state, style, states);
    DrawBackground(state, style, drawn, chosen);
    Font* font = GetTextFont(style);
    // Marks come before DrawContent so that the glyphs stay readable on top of the selection
    // colour.
    if (states.hasKeyboardFocus && state.enabled)
    {
        const TextFieldMarks marks(state, style, font, drawn, content);
        SetClipRect(state.clipState.GetVisibleRectLocal());
        const bool clipped = marks.ClipToContent();
        if (selection.isComposition)
        {
            marks.DrawUnderline(selection.cursorIndex, selection.selectIndex,
                                MultiplyColors(chosen.textColor, state.contentColor));
            marks.DrawCaret(selection.selectIndex, selection.cursorColor, true);
        }
        else if (selection.cursorIndex == selection.selectIndex)
            marks.DrawCaret(selection.cursorIndex, selection.cursorColor, true);
        else
            marks.DrawSelection(selection.cursorIndex, selection.selectIndex, selection.selectionColor);
        // Undoes the content cut, because DrawContent may return early without setting a clip of
        // its own.
        if (clipped)
            SetClipRect(state.clipState.GetVisibleRectLocal());
    }
    DrawContent(state, style, font, drawn, content, chosen);
}

void DrawCursor(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int index,
                const ColorRGBAf& cursorColor)
{
    if (!state.enabled)
        return;
    // Passing false for keepInside leaves the caret at its computed place, even at or past the
    // right edge.
    TextFieldMarks(state, style, GetTextFont(style), rect, content).DrawCaret(index, cursorColor, false);
}

float GetCursorFlashOffset()
{
    return float(GetLastInputTime());
}
