// Bindings of KyvexEngine.GUIStyle, KyvexEngine.GUIStyleState and
// KyvexEngine.RectOffset over the native style records. Each script object
// keeps its record's address in its first field. A style owns its record
// from Init (or InitCopy) to Cleanup; a state or offset owns its record
// only while its second field (the style it was taken from) is null, so one
// that points into a style is never freed by itself. Cleanup runs on the
// collector's finaliser thread: it never raises and frees through the memory
// manager, which any thread may use. Every other binding runs on the main
// thread; an object, or a style address, without a record raises
// NullReferenceException "GetRef", and a state or offset index out of range
// an ArgumentException.
#include <cstdint>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/GUIStyleMeasure.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingGUIContent.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/Font.h"

namespace
{
// The leading fields of a script state or offset.
template <class Record>
struct BorrowingFields
{
    Record* record;
    ScriptingObjectPtr sourceStyle;  // null: the object owns the record
};

template <class Record>
Record& NativeRecord(ScriptingObjectPtr self)
{
    Record* record = ManagedNativePointer<Record>(self);
    if (record == nullptr)
        ScriptingRaiseNullException("GetRef");
    return *record;
}

// A style address handed in by the managed style.
GUIStyle& StyleAt(GUIStyle* style)
{
    if (style == nullptr)
        ScriptingRaiseNullException("GetRef");
    return *style;
}

template <class Record>
void InitRecord(ScriptingObjectPtr self)
{
    ManagedNativePointerField<Record>(ScriptingNullCheckArgument(self)) = new Record();
}

template <class Record>
void CleanupBorrowingRecord(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    BorrowingFields<Record>& fields = ManagedLeadingFields<BorrowingFields<Record>>(self);
    if (fields.sourceStyle == nullptr)
        delete fields.record;
    fields.record = nullptr;
}

// GUIStyleState

ScriptingObjectPtr GUIStyleState_GetBackgroundInternal(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(InstanceIDToObjectOfClass<Texture2D>(NativeRecord<GUIStyleState>(self).background));
}

void GUIStyleState_INTERNAL_set_textColor(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    NativeRecord<GUIStyleState>(self).textColor = *color;
}

// RectOffset

int RectOffset_get_left(ScriptingObjectPtr self) { return NativeRecord<RectOffset>(self).left; }
void RectOffset_set_left(ScriptingObjectPtr self, int value) { NativeRecord<RectOffset>(self).left = value; }
int RectOffset_get_right(ScriptingObjectPtr self) { return NativeRecord<RectOffset>(self).right; }
void RectOffset_set_right(ScriptingObjectPtr self, int value) { NativeRecord<RectOffset>(self).right = value; }
int RectOffset_get_top(ScriptingObjectPtr self) { return NativeRecord<RectOffset>(self).top; }
void RectOffset_set_top(ScriptingObjectPtr self, int value) { NativeRecord<RectOffset>(self).top = value; }
int RectOffset_get_bottom(ScriptingObjectPtr self) { return NativeRecord<RectOffset>(self).bottom; }
void RectOffset_set_bottom(ScriptingObjectPtr self, int value) { NativeRecord<RectOffset>(self).bottom = value; }
int RectOffset_get_horizontal(ScriptingObjectPtr self) { return NativeRecord<RectOffset>(self).horizontal(); }
int RectOffset_get_vertical(ScriptingObjectPtr self) { return NativeRecord<RectOffset>(self).vertical(); }

Rectf RectOffset_INTERNAL_CALL_Remove(ScriptingObjectPtr self, const Rectf* rect)
{
    return NativeRecord<RectOffset>(self).Remove(*rect);
}

// GUIStyle

void GUIStyle_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    const GUIStyle& source = NativeRecord<GUIStyle>(other);
    ManagedNativePointerField<GUIStyle>(ScriptingNullCheckArgument(self)) = new GUIStyle(source);
}

void GUIStyle_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    delete ManagedNativePointerField<GUIStyle>(self);
    ManagedNativePointerField<GUIStyle>(self) = nullptr;
}

ScriptingStringPtr GUIStyle_get_name(ScriptingObjectPtr self)
{
    const std::string& name = NativeRecord<GUIStyle>(self).name;
    return ScriptingStringNewLength(name.data(), name.size());
}

void GUIStyle_set_name(ScriptingObjectPtr self, ICallString name) { NativeRecord<GUIStyle>(self).name = name.ToUTF8(); }

void* GUIStyle_GetStyleStatePtr(ScriptingObjectPtr self, int index)
{
    GUIStyle& style = NativeRecord<GUIStyle>(self);
    if (index < 0 || index >= GUIStyle::kStateCount)
        ScriptingRaiseArgumentException("Style state index %d is outside 0 to %d", index, GUIStyle::kStateCount - 1);
    return &style.states[index];
}

void* GUIStyle_GetRectOffsetPtr(ScriptingObjectPtr self, int index)
{
    GUIStyle& style = NativeRecord<GUIStyle>(self);
    if (index < 0 || index >= GUIStyle::kOffsetCount)
        ScriptingRaiseArgumentException("Style offset index %d is outside 0 to %d", index, GUIStyle::kOffsetCount - 1);
    return &style.offsets[index];
}

int GUIStyle_get_imagePosition(ScriptingObjectPtr self) { return NativeRecord<GUIStyle>(self).imagePosition; }
void GUIStyle_set_alignment(ScriptingObjectPtr self, int value) { NativeRecord<GUIStyle>(self).alignment = value; }
uint8_t GUIStyle_get_wordWrap(ScriptingObjectPtr self) { return NativeRecord<GUIStyle>(self).wordWrap; }
void GUIStyle_set_wordWrap(ScriptingObjectPtr self, uint8_t value) { NativeRecord<GUIStyle>(self).wordWrap = value != 0; }

void GUIStyle_INTERNAL_get_contentOffset(ScriptingObjectPtr self, Vector2f* value)
{
    *value = NativeRecord<GUIStyle>(self).contentOffset;
}

void GUIStyle_INTERNAL_set_contentOffset(ScriptingObjectPtr self, const Vector2f* value)
{
    NativeRecord<GUIStyle>(self).contentOffset = *value;
}

void GUIStyle_INTERNAL_set_Internal_clipOffset(ScriptingObjectPtr self, const Vector2f* value)
{
    GUIStyle& style = NativeRecord<GUIStyle>(self);
    style.clipOffset[0] = value->x;
    style.clipOffset[1] = value->y;
}

float GUIStyle_get_fixedWidth(ScriptingObjectPtr self) { return NativeRecord<GUIStyle>(self).fixedWidth; }
float GUIStyle_get_fixedHeight(ScriptingObjectPtr self) { return NativeRecord<GUIStyle>(self).fixedHeight; }
uint8_t GUIStyle_get_stretchWidth(ScriptingObjectPtr self) { return NativeRecord<GUIStyle>(self).stretchWidth; }
void GUIStyle_set_stretchWidth(ScriptingObjectPtr self, uint8_t value) { NativeRecord<GUIStyle>(self).stretchWidth = value != 0; }
uint8_t GUIStyle_get_stretchHeight(ScriptingObjectPtr self) { return NativeRecord<GUIStyle>(self).stretchHeight; }
void GUIStyle_set_stretchHeight(ScriptingObjectPtr self, uint8_t value) { NativeRecord<GUIStyle>(self).stretchHeight = value != 0; }

ScriptingObjectPtr GUIStyle_GetFontInternal(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(InstanceIDToObjectOfClass<Font>(NativeRecord<GUIStyle>(self).font));
}

void GUIStyle_set_fontSize(ScriptingObjectPtr self, int value) { NativeRecord<GUIStyle>(self).fontSize = value; }

void GUIStyle_SetDefaultFont(ScriptingObjectPtr font) { SetDefaultFont(ScriptingGetNativeObject<Font>(font)); }

float GUIStyle_Internal_GetLineHeight(GUIStyle* style) { return GetLineHeight(StyleAt(style)); }

// The managed Internal_DrawArguments.
struct DrawArguments
{
    GUIStyle* target;
    Rectf position;
    int32_t isHover, isActive, on, hasKeyboardFocus;
};

void GUIStyle_Internal_Draw(ScriptingObjectPtr content, const DrawArguments* arguments)
{
    GUIStyle& style = StyleAt(arguments->target);
    const GUIDrawStates states{arguments->isHover != 0, arguments->isActive != 0, arguments->on != 0,
                               arguments->hasKeyboardFocus != 0};
    Draw(GetGUIState(), style, arguments->position, ContentFromScript(content), states);
}

void GUIStyle_INTERNAL_CALL_Internal_Draw2(GUIStyle* style, const Rectf* position, ScriptingObjectPtr content,
                                           int controlID, uint8_t on)
{
    GUIStyle& target = StyleAt(style);
    DrawWithControlID(GetGUIState(), target, *position, ContentFromScript(content), controlID, on != 0);
}

float GUIStyle_Internal_GetCursorFlashOffset() { return GetCursorFlashOffset(); }

void GUIStyle_INTERNAL_CALL_Internal_DrawCursor(GUIStyle* style, const Rectf* position, ScriptingObjectPtr content,
                                                int index, const ColorRGBAf* color)
{
    GUIStyle& target = StyleAt(style);
    DrawCursor(GetGUIState(), target, *position, ContentFromScript(content), index, *color);
}

// The managed Internal_DrawWithTextSelectionArguments.
struct DrawWithTextSelectionArguments
{
    GUIStyle* target;
    Rectf position;
    int32_t firstPos, lastPos;
    ColorRGBAf cursorColor, selectionColor;
    int32_t isHover, isActive, on, hasKeyboardFocus, drawSelectionAsComposition;
};

void GUIStyle_Internal_DrawWithTextSelection(ScriptingObjectPtr content, const DrawWithTextSelectionArguments* arguments)
{
    GUIStyle& style = StyleAt(arguments->target);
    const GUIDrawStates states{arguments->isHover != 0, arguments->isActive != 0, arguments->on != 0,
                               arguments->hasKeyboardFocus != 0};
    GUITextSelection selection;
    selection.cursorIndex = arguments->firstPos;
    selection.selectIndex = arguments->lastPos;
    selection.isComposition = arguments->drawSelectionAsComposition != 0;
    selection.cursorColor = arguments->cursorColor;
    selection.selectionColor = arguments->selectionColor;
    DrawWithTextSelection(GetGUIState(), style, arguments->position, ContentFromScript(content), states, selection);
}

void GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(GUIStyle* style, const Rectf* position,
                                                            ScriptingObjectPtr content, int index, Vector2f* result)
{
    GUIStyle& target = StyleAt(style);
    *result = GetCursorPixelPosition(GetGUIState(), target, *position, ContentFromScript(content), index);
}

int GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(GUIStyle* style, const Rectf* position,
                                                         ScriptingObjectPtr content, const Vector2f* point)
{
    GUIStyle& target = StyleAt(style);
    return GetCursorStringIndex(GetGUIState(), target, *position, ContentFromScript(content), *point);
}

void GUIStyle_Internal_CalcSize(GUIStyle* style, ScriptingObjectPtr content, Vector2f* result)
{
    GUIStyle& target = StyleAt(style);
    *result = CalcSize(GetGUIState(), target, ContentFromScript(content));
}

float GUIStyle_Internal_CalcHeight(GUIStyle* style, ScriptingObjectPtr content, float width)
{
    GUIStyle& target = StyleAt(style);
    return CalcHeight(GetGUIState(), target, ContentFromScript(content), width);
}

void GUIStyle_Internal_CalcMinMaxWidth(GUIStyle* style, ScriptingObjectPtr content, float* minWidth, float* maxWidth)
{
    GUIStyle& target = StyleAt(style);
    CalcMinMaxWidth(GetGUIState(), target, ContentFromScript(content), *minWidth, *maxWidth);
}
} // namespace

void RegisterGUIStyleBindings()
{
    ScriptingAddInternalCalls("KyvexEngine.GUIStyleState::", {
        {"Init", SCRIPTING_BINDING(InitRecord<GUIStyleState>)},
        {"Cleanup", SCRIPTING_BINDING(CleanupBorrowingRecord<GUIStyleState>)},
        {"GetBackgroundInternal", SCRIPTING_BINDING(GUIStyleState_GetBackgroundInternal)},
        {"INTERNAL_set_textColor", SCRIPTING_BINDING(GUIStyleState_INTERNAL_set_textColor)},
    });
    ScriptingAddInternalCalls("KyvexEngine.RectOffset::", {
        {"Init", SCRIPTING_BINDING(InitRecord<RectOffset>)},
        {"Cleanup", SCRIPTING_BINDING(CleanupBorrowingRecord<RectOffset>)},
        {"get_left", SCRIPTING_BINDING(RectOffset_get_left)},
        {"set_left", SCRIPTING_BINDING(RectOffset_set_left)},
        {"get_right", SCRIPTING_BINDING(RectOffset_get_right)},
        {"set_right", SCRIPTING_BINDING(RectOffset_set_right)},
        {"get_top", SCRIPTING_BINDING(RectOffset_get_top)},
        {"set_top", SCRIPTING_BINDING(RectOffset_set_top)},
        {"get_bottom", SCRIPTING_BINDING(RectOffset_get_bottom)},
        {"set_bottom", SCRIPTING_BINDING(RectOffset_set_bottom)},
        {"get_horizontal", SCRIPTING_BINDING(RectOffset_get_horizontal)},
        {"get_vertical", SCRIPTING_BINDING(RectOffset_get_vertical)},
        {"INTERNAL_CALL_Remove", SCRIPTING_BINDING(RectOffset_INTERNAL_CALL_Remove)},
    });
    ScriptingAddInternalCalls("KyvexEngine.GUIStyle::", {
        {"Init", SCRIPTING_BINDING(InitRecord<GUIStyle>)},
        {"InitCopy", SCRIPTING_BINDING(GUIStyle_InitCopy)},
        {"Cleanup", SCRIPTING_BINDING(GUIStyle_Cleanup)},
        {"get_name", SCRIPTING_BINDING(GUIStyle_get_name)},
        {"set_name", SCRIPTING_BINDING(GUIStyle_set_name)},
        {"GetStyleStatePtr", SCRIPTING_BINDING(GUIStyle_GetStyleStatePtr)},
        {"GetRectOffsetPtr", SCRIPTING_BINDING(GUIStyle_GetRectOffsetPtr)},
        {"get_imagePosition", SCRIPTING_BINDING(GUIStyle_get_imagePosition)},
        {"set_alignment", SCRIPTING_BINDING(GUIStyle_set_alignment)},
        {"get_wordWrap", SCRIPTING_BINDING(GUIStyle_get_wordWrap)},
        {"set_wordWrap", SCRIPTING_BINDING(GUIStyle_set_wordWrap)},
        {"INTERNAL_get_contentOffset", SCRIPTING_BINDING(GUIStyle_INTERNAL_get_contentOffset)},
        {"INTERNAL_set_contentOffset", SCRIPTING_BINDING(GUIStyle_INTERNAL_set_contentOffset)},
        {"INTERNAL_set_Internal_clipOffset", SCRIPTING_BINDING(GUIStyle_INTERNAL_set_Internal_clipOffset)},
        {"get_fixedWidth", SCRIPTING_BINDING(GUIStyle_get_fixedWidth)},
        {"get_fixedHeight", SCRIPTING_BINDING(GUIStyle_get_fixedHeight)},
        {"get_stretchWidth", SCRIPTING_BINDING(GUIStyle_get_stretchWidth)},
        {"set_stretchWidth", SCRIPTING_BINDING(GUIStyle_set_stretchWidth)},
        {"get_stretchHeight", SCRIPTING_BINDING(GUIStyle_get_stretchHeight)},
        {"set_stretchHeight", SCRIPTING_BINDING(GUIStyle_set_stretchHeight)},
        {"GetFontInternal", SCRIPTING_BINDING(GUIStyle_GetFontInternal)},
        {"set_fontSize", SCRIPTING_BINDING(GUIStyle_set_fontSize)},
        {"SetDefaultFont", SCRIPTING_BINDING(GUIStyle_SetDefaultFont)},
        {"Internal_GetLineHeight", SCRIPTING_BINDING(GUIStyle_Internal_GetLineHeight)},
        {"Internal_Draw", SCRIPTING_BINDING(GUIStyle_Internal_Draw)},
        {"INTERNAL_CALL_Internal_Draw2", SCRIPTING_BINDING(GUIStyle_INTERNAL_CALL_Internal_Draw2)},
        {"Internal_GetCursorFlashOffset", SCRIPTING_BINDING(GUIStyle_Internal_GetCursorFlashOffset)},
        {"INTERNAL_CALL_Internal_DrawCursor", SCRIPTING_BINDING(GUIStyle_INTERNAL_CALL_Internal_DrawCursor)},
        {"Internal_DrawWithTextSelection", SCRIPTING_BINDING(GUIStyle_Internal_DrawWithTextSelection)},
        {"INTERNAL_CALL_Internal_GetCursorPixelPosition", SCRIPTING_BINDING(GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition)},
        {"INTERNAL_CALL_Internal_GetCursorStringIndex", SCRIPTING_BINDING(GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex)},
        {"Internal_CalcSize", SCRIPTING_BINDING(GUIStyle_Internal_CalcSize)},
        {"Internal_CalcHeight", SCRIPTING_BINDING(GUIStyle_Internal_CalcHeight)},
        {"Internal_CalcMinMaxWidth", SCRIPTING_BINDING(GUIStyle_Internal_CalcMinMaxWidth)},
    });
}
