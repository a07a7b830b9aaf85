// Bindings of KyvexEngine.GUI, KyvexEngine.GUILayoutUtility and
// KyvexEngine.GUISettings: the GUI state's colours and changed flag, the
// native label, button and window, the texture materials, and the window
// rectangles. A zero style address raises NullReferenceException "GetRef".
// Main thread, inside a GUI pass.
#include <cstdint>
#include <string>

#include "Runtime/IMGUI/GUINativeControls.h"
#include "Runtime/IMGUI/GUIResources.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingGUIContent.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// The text cursor blinks with this period (seconds) unless a skin says otherwise.
constexpr float kDefaultCursorFlashSpeed = 2.0f;

const GUIStyle& StyleAt(const GUIStyle* style)
{
    if (style == nullptr)
        ScriptingRaiseNullException("GetRef");
    return *style;
}

void GUI_INTERNAL_get_color(ColorRGBAf* color) { *color = GetGUIState().color; }
void GUI_INTERNAL_set_color(const ColorRGBAf* color) { GetGUIState().color = *color; }
void GUI_INTERNAL_get_contentColor(ColorRGBAf* color) { *color = GetGUIState().contentColor; }
void GUI_set_changed(uint8_t changed) { GetGUIState().changed = changed != 0 ? 1 : 0; }
uint8_t GUI_get_changed() { return GetGUIState().changed != 0 ? 1 : 0; }

void GUI_INTERNAL_CALL_DoLabel(const Rectf* position, ScriptingObjectPtr content, const GUIStyle* style)
{
    const GUIStyle& target = StyleAt(style);
    DoLabel(GetGUIState(), *position, ContentFromScript(content), target);
}

uint8_t GUI_INTERNAL_CALL_DoButton(const Rectf* position, ScriptingObjectPtr content, const GUIStyle* style)
{
    const GUIStyle& target = StyleAt(style);
    return DoButton(GetGUIState(), *position, ContentFromScript(content), target);
}

ScriptingObjectPtr GUI_get_blendMaterial() { return ScriptingWrapperFor(GetClipMaterial()); }
ScriptingObjectPtr GUI_get_blitMaterial() { return ScriptingWrapperFor(GetBlitMaterial()); }
uint8_t GUI_get_usePageScrollbars() { return 1; }
void GUI_InternalRepaintEditorWindow() {}

Rectf GUI_INTERNAL_CALL_DoWindow(int id, const Rectf* clientRect, ScriptingObjectPtr function,
                                 ScriptingObjectPtr title, ScriptingObjectPtr style, ScriptingObjectPtr skin,
                                 uint8_t forceRect)
{
    // The title is copied into the window before the next content conversion.
    return DoWindow(GetGUIState(), id, *clientRect, function, ContentFromScript(title), style, skin, forceRect != 0);
}

Rectf GUILayoutUtility_Internal_GetWindowRect(int id) { return GetWindowRect(GetGUIState(), id); }

void GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(int id, const Rectf* rect)
{
    MoveWindow(GetGUIState(), id, *rect);
}

float GUISettings_Internal_GetCursorFlashSpeed() { return kDefaultCursorFlashSpeed; }
} // namespace

void RegisterGUIBindings()
{
    ScriptingAddInternalCalls("KyvexEngine.GUI::", {
        {"INTERNAL_get_color", SCRIPTING_BINDING(GUI_INTERNAL_get_color)},
        {"INTERNAL_set_color", SCRIPTING_BINDING(GUI_INTERNAL_set_color)},
        {"INTERNAL_get_contentColor", SCRIPTING_BINDING(GUI_INTERNAL_get_contentColor)},
        {"set_changed", SCRIPTING_BINDING(GUI_set_changed)},
        {"get_changed", SCRIPTING_BINDING(GUI_get_changed)},
        {"INTERNAL_CALL_DoLabel", SCRIPTING_BINDING(GUI_INTERNAL_CALL_DoLabel)},
        {"INTERNAL_CALL_DoButton", SCRIPTING_BINDING(GUI_INTERNAL_CALL_DoButton)},
        {"get_blendMaterial", SCRIPTING_BINDING(GUI_get_blendMaterial)},
        {"get_blitMaterial", SCRIPTING_BINDING(GUI_get_blitMaterial)},
        {"get_usePageScrollbars", SCRIPTING_BINDING(GUI_get_usePageScrollbars)},
        {"InternalRepaintEditorWindow", SCRIPTING_BINDING(GUI_InternalRepaintEditorWindow)},
        {"INTERNAL_CALL_DoWindow", SCRIPTING_BINDING(GUI_INTERNAL_CALL_DoWindow)},
    });
    ScriptingAddInternalCalls("KyvexEngine.GUILayoutUtility::", {
        {"Internal_GetWindowRect", SCRIPTING_BINDING(GUILayoutUtility_Internal_GetWindowRect)},
        {"INTERNAL_CALL_Internal_MoveWindow", SCRIPTING_BINDING(GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow)},
    });
    ScriptingAddInternalCalls("KyvexEngine.GUISettings::", {
        {"Internal_GetCursorFlashSpeed", SCRIPTING_BINDING(GUISettings_Internal_GetCursorFlashSpeed)},
    });
}
