/*
 * Paints a set of small flat textures in code and writes them, followed by one MonoBehaviour
 * object holding a GUI skin that refers to them. The SkinTexture index ties the parts together: it
 * picks the entry in Pictures(), the offset added to the first texture's local ID and, plus one,
 * the background that MakeStyles puts in a style. WriteDefaultGUISkin writes the textures,
 * replaces those indices with local IDs and only then hands the skin to the writer. The slot order
 * in MakeStyles has to agree with the field names in StoredSkin::Transfer.
 */
#include "Tools/SkinImport/DefaultGUISkin.h"

#include <array>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Tools/TextureImport/TextureFromImageFile.h"

namespace
{
constexpr int kScriptObjectClassID = 114;
// Meta flags of the stored fields, as the engine's component and script-field transfers give them.
constexpr UInt32 kOwnerReferenceFlags = 0x10041;  // m_GameObject
constexpr UInt32 kEnabledFlags = 0x101;
constexpr UInt32 kNameFlags = 0x1;
constexpr UInt32 kScriptFieldFlags = 0x800;         // a serialized private script field
constexpr UInt32 kScriptBooleanFlags = 0x900;       // ... holding a Boolean
constexpr UInt32 kStoredColorFlags = 0x200000;      // a stored colour (shown as one value)

// The textures, in the built-in resource table's order.
enum SkinTexture
{
    // Each value indexes Pictures() and is added to the first texture's local ID, so a change of
    // order here must be made there too. kTextureCount stays last to be the count.
    kBox, kButtonActive, kButtonHover, kButtonOnHover, kButtonOn, kButton, kHorizontalScrollbarThumb,
    kHorizontalScrollbar, kHorizontalSlider, kSliderThumbActive, kSliderThumb, kSliderThumbHover, kToggleActive,
    kToggleHover, kToggleOnHover, kToggleOn, kToggleOnActive, kToggle, kVerticalScrollbarThumb, kVerticalScrollbar,
    kVerticalSlider, kWindowOn, kWindow, kTextField, kTextFieldOn, kTextFieldHover, kTextureCount
};
static_assert(kTextureCount == DescribedSkin::kTextureCount, "the description claims the skin's texture IDs");

// A framed fill: a one-texel edge round the fill, optionally a band of
// another colour along the top (a window's title) and a mark in the middle
// (a toggle's check).
struct Picture
{
    int width, height;
    ColorRGBA32 fill, edge;
    // Rows of band below the top edge row: 17 of them in a 32-row picture cover y 14 to 30, with
    // the edge on 31. With 0 no row qualifies.
    int bandRows = 0;
    ColorRGBA32 band{};
    int markInset = 0;  // 0: no mark
    ColorRGBA32 mark{};
};

const ColorRGBA32 kDarkEdge(26, 26, 26, 255);

std::vector<ColorRGBA32> Paint(const Picture& picture)
{
    // The fill goes everywhere first, then band, mark and edge may each overwrite it, in that
    // order. The edge comes last so that the frame stays whole.
    std::vector<ColorRGBA32> pixels(size_t(picture.width) * size_t(picture.height), picture.fill);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            ColorRGBA32& pixel = pixels[size_t(y) * size_t(picture.width) + size_t(x)];
            // Rows are stored bottom first: the band takes the last rows.
            if (y >= picture.height - 1 - picture.bandRows && y < picture.height - 1)
                pixel = picture.band;
            // An inset of 4 in a 14 x 14 picture marks x and y 4 to 9, a 6 x 6 square in the
            // middle.
            if (picture.markInset > 0 && x >= picture.markInset && x < picture.width - picture.markInset &&
                y >= picture.markInset && y < picture.height - picture.markInset)
                pixel = picture.mark;
            if (x == 0 || y == 0 || x == picture.width - 1 || y == picture.height - 1)
                pixel = picture.edge;
        }
    return pixels;
}

struct NamedPicture
{
    const char* name;
    Picture picture;
};

const std::array<NamedPicture, kTextureCount>& Pictures()
{
    const ColorRGBA32 check(208, 208, 208, 255);
    // Built once and shared by reference. The entries must follow the order of SkinTexture; one
    // too many does not compile, while one too few leaves an entry at the end with a null name,
    // which DefaultGUISkinTextureNames cannot turn into a string.
    static const std::array<NamedPicture, kTextureCount> pictures = {{
        {"GameSkin/box.png", {16, 16, {51, 51, 51, 255}, {80, 80, 80, 255}}},
        {"GameSkin/button active.png", {16, 16, {64, 64, 64, 255}, {35, 35, 35, 255}}},
        {"GameSkin/button hover.png", {16, 16, {105, 105, 105, 255}, {35, 35, 35, 255}}},
        {"GameSkin/button on hover.png", {16, 16, {88, 104, 138, 255}, {35, 35, 35, 255}}},
        {"GameSkin/button on.png", {16, 16, {74, 90, 122, 255}, {35, 35, 35, 255}}},
        {"GameSkin/button.png", {16, 16, {90, 90, 90, 255}, {35, 35, 35, 255}}},
        {"GameSkin/horizontal scrollbar thumb.png", {16, 13, {112, 112, 112, 255}, {64, 64, 64, 255}}},
        {"GameSkin/horizontal scrollbar.png", {32, 15, {38, 38, 38, 255}, kDarkEdge}},
        {"GameSkin/horizontalslider.png", {16, 6, {32, 32, 32, 255}, {20, 20, 20, 255}}},
        {"GameSkin/slider thumb active.png", {10, 12, {176, 176, 176, 255}, {80, 80, 80, 255}}},
        {"GameSkin/slider thumb.png", {10, 12, {144, 144, 144, 255}, {80, 80, 80, 255}}},
        {"GameSkin/slidert humb hover.png", {10, 12, {160, 160, 160, 255}, {80, 80, 80, 255}}},
        {"GameSkin/toggle active.png", {14, 14, {42, 42, 42, 255}, {32, 32, 32, 255}}},
        {"GameSkin/toggle hover.png", {14, 14, {74, 74, 74, 255}, {32, 32, 32, 255}}},
        {"GameSkin/toggle on hover.png", {14, 14, {74, 74, 74, 255}, {32, 32, 32, 255}, 0, {}, 4, check}},
        {"GameSkin/toggle on.png", {14, 14, {58, 58, 58, 255}, {32, 32, 32, 255}, 0, {}, 4, check}},
        {"GameSkin/toggle on active.png", {14, 14, {42, 42, 42, 255}, {32, 32, 32, 255}, 0, {}, 4, check}},
        {"GameSkin/toggle.png", {14, 14, {58, 58, 58, 255}, {32, 32, 32, 255}}},
        {"GameSkin/vertical scrollbar thumb.png", {13, 16, {112, 112, 112, 255}, {64, 64, 64, 255}}},
        {"GameSkin/vertical scrollbar.png", {15, 32, {38, 38, 38, 255}, kDarkEdge}},
        {"GameSkin/verticalslider.png", {6, 16, {32, 32, 32, 255}, {20, 20, 20, 255}}},
        {"GameSkin/window on.png", {32, 32, {46, 46, 46, 255}, kDarkEdge, 17, {74, 86, 112, 255}}},
        {"GameSkin/window.png", {32, 32, {46, 46, 46, 255}, kDarkEdge, 17, {60, 60, 60, 255}}},
        {"GameSkin/textfield.png", {16, 16, {30, 30, 30, 255}, {58, 58, 58, 255}}},
        {"GameSkin/textfield on.png", {16, 16, {30, 30, 30, 255}, {106, 128, 176, 255}}},
        {"GameSkin/textfield hover.png", {16, 16, {30, 30, 30, 255}, {80, 80, 80, 255}}},
    }};
    return pictures;
}

// The order is left, right, top, bottom, so Offset(6, 6, 6, 4) differs only at the bottom.
RectOffset Offset(int left, int right, int top, int bottom) { return RectOffset{left, right, top, bottom}; }

const ColorRGBAf kText(0.9f, 0.9f, 0.9f, 1.0f);
const ColorRGBAf kBrightText(1.0f, 1.0f, 1.0f, 1.0f);

// The skin's styles, by slot; backgrounds hold texture indices + 1 until
// they are turned into local IDs.
struct SkinStyles
{
    std::array<GUIStyle, 20> slots;
};

void SetState(GUIStyle& style, int state, int texture, const ColorRGBAf& textColor)
{
    // The shift by one keeps 0 free for no background: kBox is 0 and is held as 1.
    style.states[state].background = texture + 1;
    style.states[state].textColor = textColor;
}

// A pressable style's normal, hover and pressed states, then their "on" forms;
// hovered text is brighter.
void SetPressableStates(GUIStyle& style, const std::array<int, 6>& textures)
{
    const int states[6] = {GUIStyle::kNormal,   GUIStyle::kHover,   GUIStyle::kActive,
                           GUIStyle::kOnNormal, GUIStyle::kOnHover, GUIStyle::kOnActive};
    for (size_t i = 0; i < 6; ++i)
        SetState(style, states[i], textures[i], states[i] == GUIStyle::kHover || states[i] == GUIStyle::kOnHover ? kBrightText : kText);
}

SkinStyles MakeStyles()
{
    SkinStyles skin;
    std::array<GUIStyle, 20>& s = skin.slots;
    // Text colour is set in every state first, so states that get no texture below still have one.
    // SetState replaces it where a style needs another.
    for (GUIStyle& style : s)
        for (GUIStyleState& state : style.states)
            state.textColor = kText;

    GUIStyle& box = s[0];
    SetState(box, GUIStyle::kNormal, kBox, ColorRGBAf(0.79f, 0.79f, 0.79f, 1));
    box.offsets[GUIStyle::kBorder] = Offset(6, 6, 6, 6);
    box.offsets[GUIStyle::kMargin] = box.offsets[GUIStyle::kPadding] = Offset(4, 4, 4, 4);
    box.alignment = 1;  // upper centre

    GUIStyle& button = s[1];
    // The pressed picture serves twice, since the texture set has none for a button that is both
    // on and pressed.
    SetPressableStates(button, {kButton, kButtonHover, kButtonActive, kButtonOn, kButtonOnHover, kButtonActive});
    button.offsets[GUIStyle::kBorder] = Offset(6, 6, 6, 4);
    button.offsets[GUIStyle::kMargin] = Offset(4, 4, 4, 4);
    button.offsets[GUIStyle::kPadding] = Offset(6, 6, 3, 3);
    button.alignment = 4;  // middle centre
    button.textClipping = 1;

    GUIStyle& toggle = s[2];
    SetPressableStates(toggle, {kToggle, kToggleHover, kToggleActive, kToggleOn, kToggleOnHover, kToggleOnActive});
    // Left and top borders of 14 cover the whole 14 x 14 picture, so the box keeps its size in the
    // upper left while the control around it can grow.
    toggle.offsets[GUIStyle::kBorder] = Offset(14, 0, 14, 0);
    toggle.offsets[GUIStyle::kMargin] = Offset(4, 4, 4, 4);
    toggle.offsets[GUIStyle::kPadding] = Offset(15, 0, 3, 0);
    // Negative overflow pulls the background in, 1 from the left and 4 from the top. The box then
    // spans 1 to 15 across, and the left padding of 15 starts the text right after it.
    toggle.offsets[GUIStyle::kOverflow] = Offset(-1, 0, -4, 0);

    // No state gets a texture here, so a label is text alone.
    GUIStyle& label = s[3];
    label.offsets[GUIStyle::kMargin] = Offset(4, 4, 4, 4);
    label.offsets[GUIStyle::kPadding] = Offset(3, 3, 3, 3);
    label.wordWrap = true;

    // Both fields are set up alike; the text area differs only by the word wrap turned on after
    // the loop.
    for (GUIStyle* field : {&s[4], &s[5]})  // text field, text area
    {
        SetState(*field, GUIStyle::kNormal, kTextField, ColorRGBAf(0.8f, 0.8f, 0.8f, 1));
        SetState(*field, GUIStyle::kHover, kTextFieldHover, kText);
        SetState(*field, GUIStyle::kFocused, kTextFieldOn, kBrightText);
        field->offsets[GUIStyle::kBorder] = field->offsets[GUIStyle::kPadding] = Offset(3, 3, 3, 3);
        field->offsets[GUIStyle::kMargin] = Offset(4, 4, 4, 4);
        field->textClipping = 1;
    }
    s[5].wordWrap = true;

    GUIStyle& window = s[6];
    SetState(window, GUIStyle::kNormal, kWindow, kBrightText);
    SetState(window, GUIStyle::kOnNormal, kWindowOn, kBrightText);
    // The picture's top edge row and its 17 band rows make 18, so the title band is kept out of
    // the stretched middle.
    window.offsets[GUIStyle::kBorder] = Offset(8, 8, 18, 8);
    window.offsets[GUIStyle::kPadding] = Offset(8, 8, 18, 8);
    window.alignment = 1;
    // The top padding of 18 puts the contents under the title band; this offset moves the title
    // text back up into it.
    window.contentOffset = Vector2f(0, -18);

    // Sliders and their thumbs: horizontal at 7 and 8, vertical at 9 and 10.
    for (int slider : {7, 9})
    {
        const bool horizontal = slider == 7;
        GUIStyle& track = s[size_t(slider)];
        SetState(track, GUIStyle::kNormal, horizontal ? kHorizontalSlider : kVerticalSlider, kText);
        track.offsets[GUIStyle::kBorder] = horizontal ? Offset(3, 3, 0, 0) : Offset(0, 0, 3, 3);
        track.offsets[GUIStyle::kMargin] = Offset(4, 4, 4, 4);
        (horizontal ? track.fixedHeight : track.fixedWidth) = 12;
        track.stretchWidth = horizontal;
        track.stretchHeight = !horizontal;
        GUIStyle& thumb = s[size_t(slider) + 1];
        SetState(thumb, GUIStyle::kNormal, kSliderThumb, kText);
        SetState(thumb, GUIStyle::kHover, kSliderThumbHover, kText);
        SetState(thumb, GUIStyle::kActive, kSliderThumbActive, kText);
        thumb.offsets[GUIStyle::kBorder] = Offset(4, 4, 4, 4);
        // One 10 x 12 picture serves both directions, with the sides swapped for the vertical
        // thumb.
        thumb.fixedWidth = horizontal ? 10 : 12;
        thumb.fixedHeight = horizontal ? 12 : 10;
        thumb.stretchWidth = false;
    }

    // Scrollbars, their thumbs and arrow buttons (the buttons take no
    // room): horizontal at 11 to 14, vertical at 15 to 18.
    for (int bar : {11, 15})
    {
        const bool horizontal = bar == 11;
        GUIStyle& track = s[size_t(bar)];
        SetState(track, GUIStyle::kNormal, horizontal ? kHorizontalScrollbar : kVerticalScrollbar, kText);
        // The 9 texels at each end keep their shape, leaving 14 of the 32 to stretch along the
        // bar. Its fixed thickness of 15 is the picture's own, as 13 is for the thumb.
        track.offsets[GUIStyle::kBorder] = horizontal ? Offset(9, 9, 0, 0) : Offset(0, 0, 9, 9);
        track.offsets[GUIStyle::kMargin] = horizontal ? Offset(4, 4, 1, 4) : Offset(1, 4, 4, 4);
        (horizontal ? track.fixedHeight : track.fixedWidth) = 15;
        track.stretchWidth = horizontal;
        track.stretchHeight = !horizontal;
        // The thumb's slot follows its track directly, and the two arrow buttons come after it: 12
        // to 14 for the horizontal bar, 16 to 18 for the vertical.
        GUIStyle& thumb = s[size_t(bar) + 1];
        SetState(thumb, GUIStyle::kNormal, horizontal ? kHorizontalScrollbarThumb : kVerticalScrollbarThumb, kText);
        thumb.offsets[GUIStyle::kBorder] = Offset(6, 6, 6, 6);
        thumb.offsets[GUIStyle::kPadding] = horizontal ? Offset(6, 6, 0, 0) : Offset(0, 0, 6, 6);
        (horizontal ? thumb.fixedHeight : thumb.fixedWidth) = 13;
        thumb.stretchWidth = horizontal;
        thumb.stretchHeight = !horizontal;
        for (int arrow : {bar + 2, bar + 3})
            s[size_t(arrow)].stretchWidth = false;
    }
    // Slot 19 is not touched beyond the text colour, so the scroll view style gets no background.
    return skin;
}

// The stored skin: the component's fields, then GUISkin's script fields.
struct StoredSkin
{
    SInt32 script = 0;
    SInt32 font = 0;
    std::array<GUIStyle, 20> styles;
    // Left empty by WriteDefaultGUISkin, so an empty list is stored.
    std::vector<GUIStyle> customStyles;

    static const char* GetTypeString() { return "MonoBehaviour"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Index i names the slot MakeStyles filled at i. The numbered names count from one: index
        // 2, the toggle, is m_StyleSlot3.
        static const char* const kSlotFields[20] = {
            "m_BoxStyle",   "m_ButtonStyle",   "m_StyleSlot3",  "m_LabelStyle",  "m_StyleSlot5",
            "m_TextAreaStyle", "m_WindowStyle", "m_StyleSlot8", "m_StyleSlot9", "m_StyleSlot10",
            "m_StyleSlot11", "m_HorizontalScrollbarStyle", "m_StyleSlot13", "m_StyleSlot14", "m_StyleSlot15",
            "m_VerticalScrollbarStyle", "m_StyleSlot17", "m_StyleSlot18", "m_StyleSlot19", "m_ScrollViewStyle"};
        // The skin belongs to no game object, so the owner reference is written as 0.
        SInt32 noGameObject = 0;
        Reference(transfer, noGameObject, "m_GameObject", "PPtr<GameObject>", kOwnerReferenceFlags);
        UInt8 enabled = 1;
        transfer.Transfer(enabled, "m_Enabled", kEnabledFlags);
        // The single byte is padded out here; without this the later fields would be read from the
        // wrong offsets.
        transfer.Align();
        Reference(transfer, script, "m_Script", "PPtr<MonoScript>", 0);
        std::string name = "GameSkin";
        transfer.Transfer(name, "m_Name", kNameFlags);
        transfer.Align();
        Reference(transfer, font, "m_Font", "PPtr<$Font>", kScriptFieldFlags);
        for (size_t i = 0; i < styles.size(); ++i)
            transfer.Transfer(styles[i], kSlotFields[i], kScriptFieldFlags);
        transfer.Transfer(customStyles, "m_CustomStyles", kScriptFieldFlags);
        StoredSettings settings;
        transfer.Transfer(settings, "m_Settings", kScriptFieldFlags);
    }

private:
    template<class TransferFunction>
    static void Reference(TransferFunction& transfer, SInt32& instanceID, const char* name, const char* type,
                          UInt32 flags)
    {
        // GameObject, MonoScript and $Font references share one stored form, so the type name has
        // to be passed in with each.
        guistyle_detail::StoredReference reference{instanceID};
        transfer.TransferWithTypeString(reference, name, type, flags);
    }

    // GUISettings at its defaults: double and triple clicks select, a white
    // caret blinking at the engine's speed, a light blue selection.
    struct StoredSettings
    {
        static const char* GetTypeString() { return "GUISettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The struct has no members: its values are locals written straight out. Each Boolean
            // takes one byte and is aligned by itself, not packed with the next.
            UInt8 selectWord = 1, selectLine = 1;
            transfer.Transfer(selectWord, "m_DoubleClickSelectsWord", kScriptBooleanFlags);
            transfer.Align();
            transfer.Transfer(selectLine, "m_TripleClickSelectsLine", kScriptBooleanFlags);
            transfer.Align();
            ColorRGBAf cursor(1, 1, 1, 1), selection(0.5f, 0.5f, 1.0f, 1.0f);
            float flashSpeed = -1.0f;
            StoredColorRGBAf storedCursor{cursor, 1}, storedSelection{selection, 1};
            transfer.Transfer(storedCursor, "m_CursorColor", kStoredColorFlags);
            transfer.Transfer(flashSpeed, "m_CursorFlashSpeed");
            transfer.Transfer(storedSelection, "m_SelectionColor", kStoredColorFlags);
        }
    };
};
}

const std::vector<std::string>& DefaultGUISkinTextureNames()
{
    // Filled on the first call and kept. Name i belongs to the texture written with local ID
    // firstTextureIdentifier + i.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const NamedPicture& picture : Pictures())
            all.push_back(picture.name);
        return all;
    }();
    return names;
}

void WriteDefaultGUISkin(const DescribedSkin& described, SerializedFileWriter& writer)
{
    for (int i = 0; i < kTextureCount; ++i)
    {
        const NamedPicture& named = Pictures()[size_t(i)];
        DescribedTexture texture;
        texture.localIdentifier = described.firstTextureIdentifier + i;
        texture.name = named.name;
        texture.filterMode = 1;  // bilinear
        texture.wrapMode = 1;    // clamp
        texture.mipmaps = false;
        WriteTextureFromPixels(texture, named.picture.width, named.picture.height, Paint(named.picture), writer);
    }
    StoredSkin skin;
    // Identifiers are narrowed to 32 bits here and for the backgrounds, so they have to fit in an
    // SInt32.
    skin.script = SInt32(described.scriptIdentifier);
    skin.font = SInt32(described.fontIdentifier);
    skin.styles = MakeStyles().slots;
    for (size_t i = 0; i < skin.styles.size(); ++i)
    {
        skin.styles[i].name = "";
        // Turns index + 1 into a local ID: with a first ID of 10, kButton is index 5, held as 6,
        // and becomes 15. Zero stays zero, so states without a picture keep a null reference. This
        // must run exactly once on the fresh styles, since a second pass would shift the IDs
        // again.
        for (GUIStyleState& state : skin.styles[i].states)
            if (state.background != 0)
                state.background = SInt32(described.firstTextureIdentifier) + state.background - 1;
    }
    TransferTargetFor<StoredSkin> target(skin, kScriptObjectClassID, "MonoBehaviour");
    writer.AddObject(described.localIdentifier, kScriptObjectClassID, target, described.scriptTypeIndex);
}
