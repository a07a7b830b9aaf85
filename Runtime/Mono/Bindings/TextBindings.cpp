// Bindings of the text module: KyvexEngine.TextMesh's text, KyvexEngine.Font
// over the native font (its names, records, texture requests and metrics)
// and KyvexEngine.TextGenerator over a native text generator kept in the
// managed generator's first field. Font and TextMesh members raise
// NullReferenceException (empty message) for a null or destroyed receiver;
// TextGenerator members other than Init raise it with "GetRef" when there is
// no native generator.
//
// Threading: main thread (Dispose_cpp also from the finaliser thread).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Types/UTF16String.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/NativeTextGenerator.h"
#include "Runtime/Text/TextMesh.h"

namespace
{
// KyvexEngine.CharacterInfo as laid out in managed memory.
struct ManagedCharacterInfo
{
    // Passed as a signed integer to scripts and cast to and from the native record's index.
    int32_t index;
    Rectf uv;
    Rectf vert;
    float width;
    int32_t size;
    int32_t style;
    // One byte, followed by three bytes of padding so that the ascent starts at offset 52.
    uint8_t flipped;
    int32_t ascent;  // the font's, when records are handed out
};
// The fields take 4 + 16 + 16 + 4 + 4 + 4 bytes, then 1 for the flag, 3 of padding and 4 for the
// ascent, which makes 56. Array elements are addressed with this size, so a field added on one
// side alone would shift each record after the first.
static_assert(sizeof(ManagedCharacterInfo) == 56, "CharacterInfo is laid out like its managed record");

// --- TextMesh ----------------------------------------------------------------

void TextMesh_set_text(ScriptingObjectPtr self, ICallString text)
{
    ScriptingGetNativeReceiver<TextMesh>(self).SetText(text.ToUTF8());
}

// --- Font --------------------------------------------------------------------

Font& FontOf(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<Font>(self); }

// Builds a managed string array in the order of the vector; an empty vector gives an array of
// length 0, not null. Each text is passed as a C string, so it ends at its first zero character.
ScriptingArrayPtr NewStringArray(const std::vector<std::string>& texts)
{
    // The element size is that of a pointer because the array holds references to strings, not the
    // strings themselves.
    ScriptingArrayPtr array = ScriptingArrayNew(GetCommonScriptingClasses().string, sizeof(void*), int(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        ScriptingArraySetObject(array, i, ScriptingStringNew(texts[i].c_str()));
    return array;
}

// Null entries read as empty names.
std::vector<std::string> StringsOf(ScriptingArrayPtr array)
{
    // The vector is sized to the array up front, so positions are kept: a null entry in the middle
    // leaves an empty name there and does not move the later ones.
    std::vector<std::string> texts(ScriptingArrayLength(array));
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = ScriptingStringToUTF8(ScriptingArrayGetObject(array, i));
    return texts;
}

ScriptingArrayPtr Font_GetOSInstalledFontNames()
{
    std::vector<std::string> names;
    ListOSFontNames(names);
    return NewStringArray(names);
}

void Font_Internal_CreateFont(ScriptingObjectPtr managed, ICallString name)
{
    // Checked before anything is created, so that a null argument does not leave behind a native
    // font with no wrapper.
    ScriptingNullCheckArgument(managed);
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
    // A font made in code has no loaded data, so the defaults are filled in first and the awake
    // step then runs on complete fields. The flag tells it that the contents came from code.
    font->ResetToDefaults();
    font->AwakeAfterLoad(kDidLoadFilledByCode);
    font->SetName(name.ToUTF8().c_str());
    // Connecting comes last: from here on FontOf finds this native font through the managed
    // object, already set up and named.
    ConnectScriptingWrapperToObject(managed, font);
}

void Font_Internal_CreateDynamicFont(ScriptingObjectPtr managed, ScriptingArrayPtr names, int size)
{
    ScriptingNullCheckArgument(managed);
    ConnectScriptingWrapperToObject(managed, CreateDynamicFont(StringsOf(names), size));
}

ScriptingObjectPtr Font_Internal_GetBuiltinDefaultFont() { return ScriptingWrapperFor(GetBuiltinDefaultFont()); }

ScriptingObjectPtr Font_get_material(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(static_cast<Kyvex::Material*>(FontOf(self).m_DefaultMaterial));
}

void Font_set_material(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    // Only the font goes through the lookup that raises for a missing receiver; the material is an
    // argument and uses the plain lookup.
    FontOf(self).m_DefaultMaterial = ScriptingGetNativeObject<Kyvex::Material>(material);
}

// The character is a single UTF-16 unit, so one beyond U+FFFF, which takes two units, cannot be
// asked about in one call.
uint8_t Font_HasCharacter(ScriptingObjectPtr self, uint16_t character) { return FontOf(self).HasCharacter(character, 0, 0); }

ScriptingArrayPtr Font_get_fontNames(ScriptingObjectPtr self) { return NewStringArray(FontOf(self).m_FontNames); }

// Setting goes through the font's own method rather than assigning the member that the getter
// reads.
void Font_set_fontNames(ScriptingObjectPtr self, ScriptingArrayPtr names) { FontOf(self).SetFontNames(StringsOf(names)); }

// Copies the font's records into a new managed array, so later changes a script makes to the array
// reach the font only when it is assigned back through the setter.
ScriptingArrayPtr Font_get_characterInfo(ScriptingObjectPtr self)
{
    const Font& font = FontOf(self);
    const std::vector<CharacterInfo>& records = font.m_CharacterRects;
    const int elementSize = int(sizeof(ManagedCharacterInfo));
    ScriptingArrayPtr array = ScriptingArrayNew(GetCommonScriptingClasses().characterInfo, elementSize, int(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
    {
        const CharacterInfo& record = records[i];
        // The array holds the structs inline, so each one is written straight into its slot; the
        // size passed must be that of the managed record for the address to be right.
        auto& out = *static_cast<ManagedCharacterInfo*>(ScriptingArrayElementAddress(array, i, elementSize));
        // The ascent belongs to the font and not to the character, so each record gets the same
        // value, cut to a whole number.
        out = ManagedCharacterInfo{int32_t(record.index), record.uv, record.vert, record.width, record.size,
                                   record.style, record.flipped, int32_t(font.m_Ascent)};
    }
    return array;
}

// Replaces the font's whole record list with the script's array; an empty array leaves the font
// with no records. The ascent in the incoming records is not read, so a script cannot change the
// font's ascent this way.
void Font_set_characterInfo(ScriptingObjectPtr self, ScriptingArrayPtr array)
{
    Font& font = FontOf(self);
    const int elementSize = int(sizeof(ManagedCharacterInfo));
    std::vector<CharacterInfo> records(ScriptingArrayLength(array));
    for (size_t i = 0; i < records.size(); ++i)
    {
        const auto& in = *static_cast<const ManagedCharacterInfo*>(ScriptingArrayElementAddress(array, i, elementSize));
        CharacterInfo& record = records[i];
        record.index = UInt32(in.index);
        record.uv = in.uv;
        record.vert = in.vert;
        record.width = in.width;
        record.size = in.size;
        record.style = in.style;
        // Any nonzero byte counts as flipped.
        record.flipped = in.flipped != 0;
    }
    // The new list is complete before it replaces the old one. The lookup has to be rebuilt right
    // after, since it would otherwise still describe the records that were just replaced.
    font.m_CharacterRects = std::move(records);
    font.RebuildCharacterLookup();
}

void Font_RequestCharactersInTexture(ScriptingObjectPtr self, ICallString characters, int size, int style)
{
    Font& font = FontOf(self);
    // The text is named so that its buffer lives through the request below, which takes a pointer
    // and a length. It is built from a C string, so characters after an embedded zero are not
    // requested.
    const UTF16String text(characters.ToUTF8().c_str());
    font.RequestCharacters(text.text(), text.length(), size, style, {});
}

// Fills the caller's record for one character at one size and style, and reports whether the font
// could supply it.
uint8_t Font_GetCharacterInfo(ScriptingObjectPtr self, uint16_t character, ManagedCharacterInfo* info, int size,
                              int style)
{
    Font& font = FontOf(self);
    // Marking comes before the quad and advance are read. When it fails, the function returns at
    // once and the caller's record keeps whatever it held.
    if (!font.MarkCharacterUsed(character, size, style))
        return false;
    // The quad call reports the flag through a bool, while the record stores a byte, so the value
    // passes through this local.
    bool flipped = false;
    info->index = character;
    info->size = size;
    info->style = style;
    // The vertex rectangle is passed before the texture rectangle, the reverse of their order in
    // the record. Both are of type Rectf, so swapping them would still compile.
    font.GetCharacterQuad(character, size, style, info->vert, info->uv, flipped);
    info->flipped = flipped;
    info->width = font.GetCharacterAdvance(character, size, style);
    info->ascent = int32_t(font.m_Ascent);
    return true;
}

uint8_t Font_get_dynamic(ScriptingObjectPtr self) { return FontOf(self).IsDynamic(); }
// Ascent and line height are cut to whole numbers, not rounded: a value of 14.8 reaches the script
// as 14.
int Font_get_ascent(ScriptingObjectPtr self) { return int(FontOf(self).m_Ascent); }
int Font_get_lineHeight(ScriptingObjectPtr self) { return int(FontOf(self).m_LineSpacing); }
int Font_get_fontSize(ScriptingObjectPtr self) { return FontOf(self).m_FontSize; }

// --- TextGenerator -----------------------------------------------------------

NativeTextGenerator& GeneratorOf(ScriptingObjectPtr self)
{
    NativeTextGenerator* generator = ManagedNativePointer<NativeTextGenerator>(self);
    // The dereference below relies on the raise not returning. The pointer is null after
    // Dispose_cpp, so using a disposed generator ends here instead of touching freed memory.
    if (generator == nullptr)
        ScriptingRaiseNullException("GetRef");
    return *generator;
}

void TextGenerator_Init(ScriptingObjectPtr self)
{
    ScriptingNullCheckArgument(self);
    // The managed object's field owns the generator from here until Dispose_cpp deletes it. The
    // field is written without looking at its old value, so Init is meant for an object that has
    // no generator yet.
    ManagedNativePointerField<NativeTextGenerator>(self) = new NativeTextGenerator;
}

void TextGenerator_Dispose_cpp(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    // Taken as a reference to the field itself, so that setting it to null below changes the
    // managed object and not a local copy. Deleting null does nothing, so a finaliser that runs
    // after an explicit dispose finds null and has no effect.
    NativeTextGenerator*& generator = ManagedNativePointerField<NativeTextGenerator>(self);
    delete generator;
    generator = nullptr;
}

// The parameters arrive in the order the script side passes them, with flags as bytes and the
// colour by pointer. Many neighbours share a type, so a swapped pair would compile and show up
// only as wrong layout.
uint8_t TextGenerator_Populate(ScriptingObjectPtr self, ICallString text, ScriptingObjectPtr font,
                               const ColorRGBAf* color, int fontSize, float scaleFactor, float lineSpacing,
                               int fontStyle, uint8_t richText, uint8_t bestFit, int minSize, int maxSize,
                               int verticalOverflow, int horizontalOverflow, uint8_t updateBounds, int anchor,
                               float extentsX, float extentsY, float pivotX, float pivotY, uint8_t generateOutOfBounds)
{
    // The receiver is resolved first, so a missing generator raises before the text is converted
    // or the request is filled.
    NativeTextGenerator& generator = GeneratorOf(self);
    TextGenerationRequest request;
    request.text = text.ToUTF8();
    request.font = ScriptingGetNativeObject<Font>(font);
    // The script's floating-point colour is reduced to the 32-bit form here, so the generator sees
    // only eight bits per channel. The pointer is read without a null check and must be valid.
    request.color = color->ToColorRGBA32();
    request.fontSize = fontSize;
    request.fontStyle = fontStyle;
    request.richText = richText != 0;
    request.bestFit = bestFit != 0;
    request.scaleFactor = scaleFactor;
    request.lineSpacing = lineSpacing;
    request.minSize = minSize;
    request.maxSize = maxSize;
    request.verticalOverflow = verticalOverflow;
    request.horizontalOverflow = horizontalOverflow;
    request.updateBounds = updateBounds != 0;
    request.anchor = anchor;
    request.extents = Vector2f(extentsX, extentsY);
    request.pivot = Vector2f(pivotX, pivotY);
    request.generateOutOfBounds = generateOutOfBounds != 0;
    return generator.Populate(request);
}

void TextGenerator_INTERNAL_get_rectExtents(ScriptingObjectPtr self, Rectf* extents)
{
    // The generator supplies only a width and a height; the rectangle's origin is always (0, 0).
    const NativeTextGenerator& generator = GeneratorOf(self);
    *extents = Rectf(0, 0, generator.GetExtentsWidth(), generator.GetExtentsHeight());
}

int TextGenerator_get_vertexCount(ScriptingObjectPtr self) { return GeneratorOf(self).GetVertexCount(); }
int TextGenerator_get_characterCount(ScriptingObjectPtr self) { return GeneratorOf(self).GetCharacterCount(); }
int TextGenerator_get_lineCount(ScriptingObjectPtr self) { return GeneratorOf(self).GetLineCount(); }
int TextGenerator_get_fontSizeUsedForBestFit(ScriptingObjectPtr self) { return GeneratorOf(self).GetFontSizeUsedForBestFit(); }

// Copies `count` records into a managed List<T> of the same value type: a
// new item array (of the list's element class) when the list's is too
// short; the size becomes `count` and the version moves on.
template <typename Record>
void CopyToList(ScriptingObjectPtr list, const std::vector<Record>& records)
{
    if (list == nullptr)
        ScriptingRaiseArgumentException("The results list cannot be null");
    // The list's private fields are reached by byte offset from the start of the object, so these
    // offsets must match the runtime's List<T>.
    const ScriptingLayout& layout = GetScriptingLayout();
    char* base = reinterpret_cast<char*>(list);
    ScriptingArrayPtr items = *reinterpret_cast<ScriptingArrayPtr*>(base + layout.listItemsOffset);
    const size_t count = records.size();
    // The item array only ever grows. With room for 8 and 5 records, the array is kept and the
    // size becomes 5, leaving the last 3 slots with their old contents beyond the size. With 12
    // records a new array of exactly 12 is made; the old items are not carried over, because the
    // copy below overwrites the whole range anyway.
    if (ScriptingArrayLength(items) < count)
    {
        // The element class is taken from the array already in the list, so the replacement has
        // the type the list was declared with and no caller needs to pass one.
        ScriptingClassPtr element = ScriptingClassGetElementClass(ScriptingObjectGetClass(items));
        items = ScriptingArrayNew(element, int(sizeof(Record)), int(count));
        // The new array is a managed reference stored inside a managed object, so it goes through
        // the runtime's setter and not a raw write like the size below.
        ScriptingObjectSetFieldObject(list, layout.listItemsOffset, items);
    }
    // With no records there is no element 0 to take the address of. The size is still set to 0 and
    // the version still moves on, so enumerators already running over the list notice the change.
    if (count != 0)
        std::memcpy(ScriptingArrayElementAddress(items, 0, int(sizeof(Record))), records.data(), count * sizeof(Record));
    *reinterpret_cast<int32_t*>(base + layout.listSizeOffset) = int32_t(count);
    *reinterpret_cast<int32_t*>(base + layout.listVersionOffset) += 1;
}

// A new array of the first `count` records.
template <typename Record>
ScriptingArrayPtr NewRecordArray(ScriptingClassPtr element, const std::vector<Record>& records, int count)
{
    // The length comes from the caller's count and not from the vector, so the count must not
    // exceed the number of records; the copy does not check this.
    ScriptingArrayPtr array = ScriptingArrayNew(element, int(sizeof(Record)), count);
    // An empty array has no first element to address, so the copy is skipped and the zero-length
    // array is returned.
    if (count != 0)
        std::memcpy(ScriptingArrayElementAddress(array, 0, int(sizeof(Record))), records.data(), size_t(count) * sizeof(Record));
    return array;
}

void TextGenerator_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    // The generator is resolved while the arguments are evaluated, so when both it and the list
    // are missing the script sees the generator's exception, not the one about the list.
    CopyToList(list, GeneratorOf(self).GetVertices());
}

void TextGenerator_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    CopyToList(list, GeneratorOf(self).GetCharacters());
}

void TextGenerator_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    CopyToList(list, GeneratorOf(self).GetLines());
}

ScriptingArrayPtr TextGenerator_GetVerticesArray(ScriptingObjectPtr self)
{
    const NativeTextGenerator& generator = GeneratorOf(self);
    // Here the element class has to be named, since there is no existing list to take it from. It
    // must be the managed type matching the native record, as the bytes are copied unconverted.
    return NewRecordArray(GetCommonScriptingClasses().uiVertex, generator.GetVertices(), generator.GetVertexCount());
}

ScriptingArrayPtr TextGenerator_GetCharactersArray(ScriptingObjectPtr self)
{
    const NativeTextGenerator& generator = GeneratorOf(self);
    return NewRecordArray(GetCommonScriptingClasses().uiCharInfo, generator.GetCharacters(),
                          generator.GetCharacterCount());
}

ScriptingArrayPtr TextGenerator_GetLinesArray(ScriptingObjectPtr self)
{
    const NativeTextGenerator& generator = GeneratorOf(self);
    return NewRecordArray(GetCommonScriptingClasses().uiLineInfo, generator.GetLines(), generator.GetLineCount());
}

// Both copying templates above move raw bytes, so the sizes must agree on the two sides: four
// vertices are copied as 4 x 60 = 240 bytes. The check covers the sizes only; the order of fields
// has to be kept by hand.
static_assert(sizeof(UIVertex) == 60 && sizeof(UICharInfo) == 12 && sizeof(UILineInfo) == 8,
              "the result records are laid out like their managed mirrors");

struct Binding
{
    const char* name;
    // Held as an untyped pointer so that functions with different signatures fit in one table.
    const void* function;
};

// The compiler cannot compare these functions with their script declarations, so when a parameter
// changes here, the declaration has to change with it. The order of the entries does not matter.
const Binding kBindings[] = {
    {"KyvexEngine.TextMesh::set_text", SCRIPTING_BINDING(TextMesh_set_text)},
    {"KyvexEngine.Font::GetOSInstalledFontNames", SCRIPTING_BINDING(Font_GetOSInstalledFontNames)},
    {"KyvexEngine.Font::Internal_CreateFont", SCRIPTING_BINDING(Font_Internal_CreateFont)},
    {"KyvexEngine.Font::Internal_CreateDynamicFont", SCRIPTING_BINDING(Font_Internal_CreateDynamicFont)},
    {"KyvexEngine.Font::Internal_GetBuiltinDefaultFont", SCRIPTING_BINDING(Font_Internal_GetBuiltinDefaultFont)},
    {"KyvexEngine.Font::get_material", SCRIPTING_BINDING(Font_get_material)},
    {"KyvexEngine.Font::set_material", SCRIPTING_BINDING(Font_set_material)},
    {"KyvexEngine.Font::HasCharacter", SCRIPTING_BINDING(Font_HasCharacter)},
    {"KyvexEngine.Font::get_fontNames", SCRIPTING_BINDING(Font_get_fontNames)},
    {"KyvexEngine.Font::set_fontNames", SCRIPTING_BINDING(Font_set_fontNames)},
    {"KyvexEngine.Font::get_characterInfo", SCRIPTING_BINDING(Font_get_characterInfo)},
    {"KyvexEngine.Font::set_characterInfo", SCRIPTING_BINDING(Font_set_characterInfo)},
    {"KyvexEngine.Font::RequestCharactersInTexture", SCRIPTING_BINDING(Font_RequestCharactersInTexture)},
    {"KyvexEngine.Font::GetCharacterInfo", SCRIPTING_BINDING(Font_GetCharacterInfo)},
    {"KyvexEngine.Font::get_dynamic", SCRIPTING_BINDING(Font_get_dynamic)},
    {"KyvexEngine.Font::get_ascent", SCRIPTING_BINDING(Font_get_ascent)},
    {"KyvexEngine.Font::get_lineHeight", SCRIPTING_BINDING(Font_get_lineHeight)},
    {"KyvexEngine.Font::get_fontSize", SCRIPTING_BINDING(Font_get_fontSize)},
    {"KyvexEngine.TextGenerator::Init", SCRIPTING_BINDING(TextGenerator_Init)},
    {"KyvexEngine.TextGenerator::Dispose_cpp", SCRIPTING_BINDING(TextGenerator_Dispose_cpp)},
    {"KyvexEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp", SCRIPTING_BINDING(TextGenerator_Populate)},
    {"KyvexEngine.TextGenerator::INTERNAL_get_rectExtents", SCRIPTING_BINDING(TextGenerator_INTERNAL_get_rectExtents)},
    {"KyvexEngine.TextGenerator::get_vertexCount", SCRIPTING_BINDING(TextGenerator_get_vertexCount)},
    {"KyvexEngine.TextGenerator::GetVerticesInternal", SCRIPTING_BINDING(TextGenerator_GetVerticesInternal)},
    {"KyvexEngine.TextGenerator::GetVerticesArray", SCRIPTING_BINDING(TextGenerator_GetVerticesArray)},
    {"KyvexEngine.TextGenerator::get_characterCount", SCRIPTING_BINDING(TextGenerator_get_characterCount)},
    {"KyvexEngine.TextGenerator::GetCharactersInternal", SCRIPTING_BINDING(TextGenerator_GetCharactersInternal)},
    {"KyvexEngine.TextGenerator::GetCharactersArray", SCRIPTING_BINDING(TextGenerator_GetCharactersArray)},
    {"KyvexEngine.TextGenerator::get_lineCount", SCRIPTING_BINDING(TextGenerator_get_lineCount)},
    {"KyvexEngine.TextGenerator::GetLinesInternal", SCRIPTING_BINDING(TextGenerator_GetLinesInternal)},
    {"KyvexEngine.TextGenerator::GetLinesArray", SCRIPTING_BINDING(TextGenerator_GetLinesArray)},
    {"KyvexEngine.TextGenerator::get_fontSizeUsedForBestFit", SCRIPTING_BINDING(TextGenerator_get_fontSizeUsedForBestFit)},
};
}

void RegisterTextBindings()
{
    // Names in the table are already complete and are passed on as they stand. This has to run
    // before a script first calls one of these members, because the runtime finds them by the
    // registered name.
    for (const Binding& binding : kBindings)
        ScriptingAddInternalCall(binding.name, binding.function);
}
