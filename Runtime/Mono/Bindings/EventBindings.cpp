// Bindings of KyvexEngine.Event over the native input-event record. A
// script event keeps the record's address in its first field and, in its
// second, whether it owns the record: Init and InitCopy make records the
// event owns, InitPtr only borrows one (the GUI state's, a queued event's,
// another event's), so Cleanup frees only what Init and InitCopy made.
// Cleanup runs on the collector's finaliser thread: it never raises and
// frees through the memory manager, which any thread may use. Every other
// binding runs on the main thread; one given an event without a record
// raises NullReferenceException "GetRef".
#include <cstdint>

#include "Runtime/IMGUI/GUIControlIDs.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Player/Input/InputEvent.h"

namespace
{
// The script event's fields, in their declared order.
struct ScriptEventFields
{
    // Null when the event has no record, as after Cleanup. This struct is laid over the managed
    // object's memory, so order and sizes must match the managed class.
    InputEvent* record;
    int32_t ownsRecord;  // 0 or 1
};

// Gives a reference into the managed object, so writes change the script event directly. It does
// not check for null; callers do that first.
ScriptEventFields& Fields(ScriptingObjectPtr self) { return ManagedLeadingFields<ScriptEventFields>(self); }

// The event's record; a null event or one without a record raises "GetRef".
InputEvent& Record(ScriptingObjectPtr self)
{
    // A null event and an event without a record end in the same exception, so the bindings that
    // go through here need no checks of their own.
    InputEvent* record = self != nullptr ? Fields(self).record : nullptr;
    if (record == nullptr)
        ScriptingRaiseNullException("GetRef");
    return *record;
}

// Sets the record and its ownership together, so that Cleanup can trust the flag. A record held
// before is overwritten and not freed, so the event must not own one when this is called.
void Adopt(ScriptingObjectPtr self, InputEvent* record, bool owned)
{
    ScriptEventFields& fields = Fields(ScriptingNullCheckArgument(self));
    fields.record = record;
    fields.ownsRecord = owned ? 1 : 0;
}

void Event_Init(ScriptingObjectPtr self) { Adopt(self, new InputEvent(), true); }

void Event_Cleanup(ScriptingObjectPtr self)
{
    // Returns quietly where the other bindings raise, because an exception on the finaliser thread
    // has no script caller to go to.
    if (self == nullptr)
        return;
    ScriptEventFields& fields = Fields(self);
    // A borrowed record is only forgotten, since its owner still uses it.
    if (fields.ownsRecord != 0)
        delete fields.record;
    // With both fields cleared, a second Cleanup finds the flag at 0 and frees nothing, and later
    // use of the event raises "GetRef" instead of reading freed memory.
    fields.record = nullptr;
    fields.ownsRecord = 0;
}

void Event_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    // Read first, so a source without a record raises before anything is allocated. The new event
    // owns its copy even if the source only borrowed its record.
    const InputEvent& source = Record(other);
    Adopt(self, new InputEvent(source), true);
}

// The lender must keep the record alive as long as this event uses it. A null pointer is accepted
// and leaves the event without a record, so the next access raises.
void Event_InitPtr(ScriptingObjectPtr self, InputEvent* event) { Adopt(self, event, false); }

// The type exactly as stored in the record, without asking the GUI state as get_type does.
int Event_get_rawType(ScriptingObjectPtr self) { return static_cast<int>(Record(self).type); }

int Event_get_type(ScriptingObjectPtr self)
{
    const InputEvent& event = Record(self);
    // The current GUI state takes part in the answer, so it can differ from the stored type that
    // get_rawType returns.
    return static_cast<int>(GetEventType(GetGUIState(), event));
}

// Writes the stored type with no range check; get_rawType then returns the same value.
void Event_set_type(ScriptingObjectPtr self, int type) { Record(self).type = type; }

int Event_GetTypeForControl(ScriptingObjectPtr self, int controlID)
{
    const InputEvent& event = Record(self);
    // Like get_type, but the answer is worked out for one control, so the same event may give
    // different types to different control IDs.
    return static_cast<int>(GetTypeForControl(GetGUIState(), event, controlID));
}

// Vectors cross the boundary by address: the getter fills the caller's variable, and the setter
// reads from one.
void Event_Internal_GetMousePosition(ScriptingObjectPtr self, Vector2f* value)
{
    const InputEvent& event = Record(self);
    *value = Vector2f(event.mousePosition[0], event.mousePosition[1]);
}

void Event_INTERNAL_CALL_Internal_SetMousePosition(ScriptingObjectPtr self, const Vector2f* value)
{
    InputEvent& event = Record(self);
    event.mousePosition[0] = value->x;
    event.mousePosition[1] = value->y;
}

void Event_Internal_GetMouseDelta(ScriptingObjectPtr self, Vector2f* value)
{
    const InputEvent& event = Record(self);
    *value = Vector2f(event.delta[0], event.delta[1]);
}

void Event_INTERNAL_CALL_Internal_SetMouseDelta(ScriptingObjectPtr self, const Vector2f* value)
{
    InputEvent& event = Record(self);
    // Written to the record itself, so with a borrowed record its lender sees the new delta too.
    event.delta[0] = value->x;
    event.delta[1] = value->y;
}

int Event_get_button(ScriptingObjectPtr self) { return Record(self).button; }
void Event_set_button(ScriptingObjectPtr self, int value) { Record(self).button = value; }
int Event_get_modifiers(ScriptingObjectPtr self) { return Record(self).modifiers; }
void Event_set_modifiers(ScriptingObjectPtr self, int value) { Record(self).modifiers = value; }
float Event_get_pressure(ScriptingObjectPtr self) { return Record(self).pressure; }
void Event_set_pressure(ScriptingObjectPtr self, float value) { Record(self).pressure = value; }
int Event_get_clickCount(ScriptingObjectPtr self) { return Record(self).clickCount; }
void Event_set_clickCount(ScriptingObjectPtr self, int value) { Record(self).clickCount = value; }
// A managed char is one 16-bit UTF-16 unit, so a character outside the basic plane does not fit in
// a single event.
uint16_t Event_get_character(ScriptingObjectPtr self) { return Record(self).character; }
void Event_set_character(ScriptingObjectPtr self, uint16_t value) { Record(self).character = value; }
int Event_get_keyCode(ScriptingObjectPtr self) { return Record(self).keyCode; }
// Only the low 16 bits are kept: 13 stays 13, while 65549 (65536 + 13) also becomes 13.
void Event_set_keyCode(ScriptingObjectPtr self, int value) { Record(self).keyCode = static_cast<uint16_t>(value); }

ScriptingStringPtr Event_get_commandName(ScriptingObjectPtr self)
{
    // The name may be null; it is replaced before the managed string is made, so scripts get a
    // string object and need no null check.
    const char* name = Record(self).GetCommandName();
    return ScriptingStringNew(name != nullptr ? name : "");
}

// Command names are set natively only.
void Event_set_commandName(ScriptingObjectPtr self, ICallString) { Record(self); }

// Marks the record, not just this script object, so every event that borrows the same record sees
// it as used.
void Event_Use(ScriptingObjectPtr self) { Record(self).type = InputEvent::kUsed; }

void Event_Internal_SetNativeEvent(InputEvent* event)
{
    // Asks for the pointer form because there may be no GUI state at this moment; the call then
    // does nothing.
    if (GUIState* state = GetGUIStatePtr())
        state->SetNativeEvent(event);
}

uint8_t Event_PopEvent(ScriptingObjectPtr target)
{
    // The target must already have a record, because the manager is handed that record by
    // reference. The event's pointer and ownership stay as they were.
    InputEvent& record = Record(target);
    return GetGUIEventManager().PopEvent(record);
}

// Narrowed to the managed int that the script side declares.
int Event_GetEventCount() { return static_cast<int>(GetGUIEventManager().GetEventCount()); }
} // namespace

void RegisterEventBindings()
{
    // Each name is joined to the prefix, as in "KyvexEngine.Event::Use", and must match the
    // managed declaration exactly. The signatures must agree as well, since the functions are
    // registered as plain addresses.
    ScriptingAddInternalCalls("KyvexEngine.Event::", {
        {"Init", SCRIPTING_BINDING(Event_Init)},
        {"Cleanup", SCRIPTING_BINDING(Event_Cleanup)},
        {"InitCopy", SCRIPTING_BINDING(Event_InitCopy)},
        {"InitPtr", SCRIPTING_BINDING(Event_InitPtr)},
        {"get_rawType", SCRIPTING_BINDING(Event_get_rawType)},
        {"get_type", SCRIPTING_BINDING(Event_get_type)},
        {"set_type", SCRIPTING_BINDING(Event_set_type)},
        {"GetTypeForControl", SCRIPTING_BINDING(Event_GetTypeForControl)},
        {"Internal_GetMousePosition", SCRIPTING_BINDING(Event_Internal_GetMousePosition)},
        {"INTERNAL_CALL_Internal_SetMousePosition", SCRIPTING_BINDING(Event_INTERNAL_CALL_Internal_SetMousePosition)},
        {"Internal_GetMouseDelta", SCRIPTING_BINDING(Event_Internal_GetMouseDelta)},
        {"INTERNAL_CALL_Internal_SetMouseDelta", SCRIPTING_BINDING(Event_INTERNAL_CALL_Internal_SetMouseDelta)},
        {"get_button", SCRIPTING_BINDING(Event_get_button)},
        {"set_button", SCRIPTING_BINDING(Event_set_button)},
        {"get_modifiers", SCRIPTING_BINDING(Event_get_modifiers)},
        {"set_modifiers", SCRIPTING_BINDING(Event_set_modifiers)},
        {"get_pressure", SCRIPTING_BINDING(Event_get_pressure)},
        {"set_pressure", SCRIPTING_BINDING(Event_set_pressure)},
        {"get_clickCount", SCRIPTING_BINDING(Event_get_clickCount)},
        {"set_clickCount", SCRIPTING_BINDING(Event_set_clickCount)},
        {"get_character", SCRIPTING_BINDING(Event_get_character)},
        {"set_character", SCRIPTING_BINDING(Event_set_character)},
        {"get_commandName", SCRIPTING_BINDING(Event_get_commandName)},
        {"set_commandName", SCRIPTING_BINDING(Event_set_commandName)},
        {"get_keyCode", SCRIPTING_BINDING(Event_get_keyCode)},
        {"set_keyCode", SCRIPTING_BINDING(Event_set_keyCode)},
        {"Internal_SetNativeEvent", SCRIPTING_BINDING(Event_Internal_SetNativeEvent)},
        {"Use", SCRIPTING_BINDING(Event_Use)},
        {"PopEvent", SCRIPTING_BINDING(Event_PopEvent)},
        {"GetEventCount", SCRIPTING_BINDING(Event_GetEventCount)},
    });
}
