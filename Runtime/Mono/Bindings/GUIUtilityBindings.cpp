// Bindings of KyvexEngine.GUIUtility and KyvexEngine.GUIClip: control IDs,
// the hot and keyboard controls, the process's copy buffer, the default
// skin, the GUI depth and mouse flag, the input manager's text-field flag,
// and the clip stack and GUI matrix acting on the current event. Also
// whether the behaviour a control's state object was made for still
// exists, so that the managed side can drop the state of destroyed ones.
// Main thread, inside a GUI pass (the copy buffer and the default skin at
// any time).
#include <cstdint>

#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/IMGUI/GUIControlIDs.h"
#include "Runtime/IMGUI/GUIResources.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Player/Input/InputManager.h"

namespace
{
float GUIUtility_Internal_GetPixelsPerPoint() { return GetGUIState().pixelsPerPoint; }

int GUIUtility_GetControlID(int hint, int focusType) { return GetControlID(GetGUIState(), hint, focusType); }

// The rectangle does not take part in finding the ID.
int GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2(int hint, int focusType, const Rectf*)
{
    return GetControlID(GetGUIState(), hint, focusType);
}

int GUIUtility_Internal_GetHotControl() { return GetGUIState().controlState->hotControl; }
void GUIUtility_Internal_SetHotControl(int id) { GetGUIState().controlState->hotControl = id; }
int GUIUtility_get_keyboardControl() { return GetGUIState().keyboardControl; }
void GUIUtility_set_keyboardControl(int id) { GetGUIState().keyboardControl = id; }

ScriptingStringPtr GUIUtility_get_systemCopyBuffer() { return ScriptingStringNew(GetSystemCopyBuffer().c_str()); }
void GUIUtility_set_systemCopyBuffer(ICallString text) { SetSystemCopyBuffer(text.ToUTF8()); }

// The skin's script instance; the mode does not choose among skins.
ScriptingObjectPtr GUIUtility_Internal_GetDefaultSkin(int)
{
    auto* skin = dynamic_cast<MonoBehaviour*>(GetDefaultSkin());
    return skin != nullptr ? skin->GetInstance() : nullptr;
}

void GUIUtility_Internal_ExitGUI() {}
int GUIUtility_Internal_GetGUIDepth() { return GetGUIState().onGUIDepth; }
void GUIUtility_set_mouseUsed(uint8_t used) { GetGUIState().mouseUsed = used != 0 ? 1 : 0; }

void GUIUtility_set_textFieldInput(uint8_t on)
{
    if (InputManager* input = GetInputManagerPtr())
        input->textFieldInput = on != 0;
}

uint8_t GUIUtility_Internal_IsOwnerAlive(int instanceID) { return FindLoadedObject(instanceID) != nullptr; }

void GUIClip_INTERNAL_CALL_Push(const Rectf* rect, const Vector2f* scrollOffset, const Vector2f* renderOffset,
                                uint8_t resetOffset)
{
    GetGUIState().clipState.Push(*rect, *scrollOffset, *renderOffset, resetOffset != 0);
}

void GUIClip_Pop() { GetGUIState().clipState.Pop(); }
void GUIClip_INTERNAL_CALL_Unclip_Vector2(Vector2f* point) { *point = GetGUIState().clipState.Unclip(*point); }
Matrix4x4f GUIClip_GetMatrix() { return GetGUIState().clipState.GetMatrix(); }
void GUIClip_INTERNAL_CALL_SetMatrix(const Matrix4x4f* matrix) { GetGUIState().clipState.SetMatrix(*matrix); }
} // namespace

void RegisterGUIUtilityBindings()
{
    ScriptingAddInternalCalls("KyvexEngine.GUIUtility::", {
        {"Internal_GetPixelsPerPoint", SCRIPTING_BINDING(GUIUtility_Internal_GetPixelsPerPoint)},
        {"GetControlID", SCRIPTING_BINDING(GUIUtility_GetControlID)},
        {"INTERNAL_CALL_Internal_GetNextControlID2", SCRIPTING_BINDING(GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2)},
        {"Internal_GetHotControl", SCRIPTING_BINDING(GUIUtility_Internal_GetHotControl)},
        {"Internal_SetHotControl", SCRIPTING_BINDING(GUIUtility_Internal_SetHotControl)},
        {"get_keyboardControl", SCRIPTING_BINDING(GUIUtility_get_keyboardControl)},
        {"set_keyboardControl", SCRIPTING_BINDING(GUIUtility_set_keyboardControl)},
        {"get_systemCopyBuffer", SCRIPTING_BINDING(GUIUtility_get_systemCopyBuffer)},
        {"set_systemCopyBuffer", SCRIPTING_BINDING(GUIUtility_set_systemCopyBuffer)},
        {"Internal_GetDefaultSkin", SCRIPTING_BINDING(GUIUtility_Internal_GetDefaultSkin)},
        {"Internal_ExitGUI", SCRIPTING_BINDING(GUIUtility_Internal_ExitGUI)},
        {"Internal_GetGUIDepth", SCRIPTING_BINDING(GUIUtility_Internal_GetGUIDepth)},
        {"set_mouseUsed", SCRIPTING_BINDING(GUIUtility_set_mouseUsed)},
        {"set_textFieldInput", SCRIPTING_BINDING(GUIUtility_set_textFieldInput)},
        {"Internal_IsOwnerAlive", SCRIPTING_BINDING(GUIUtility_Internal_IsOwnerAlive)},
    });
    ScriptingAddInternalCalls("KyvexEngine.GUIClip::", {
        {"INTERNAL_CALL_Push", SCRIPTING_BINDING(GUIClip_INTERNAL_CALL_Push)},
        {"Pop", SCRIPTING_BINDING(GUIClip_Pop)},
        {"INTERNAL_CALL_Unclip_Vector2", SCRIPTING_BINDING(GUIClip_INTERNAL_CALL_Unclip_Vector2)},
        {"GetMatrix", SCRIPTING_BINDING(GUIClip_GetMatrix)},
        {"INTERNAL_CALL_SetMatrix", SCRIPTING_BINDING(GUIClip_INTERNAL_CALL_SetMatrix)},
    });
}
