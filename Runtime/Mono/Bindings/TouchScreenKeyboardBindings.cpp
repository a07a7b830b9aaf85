// Bindings of KyvexEngine.TouchScreenKeyboard: a script keyboard object keeps
// the address of its native keyboard in its one field; every native keyboard
// talks to the one host keyboard. A script object without a native keyboard
// reads as inactive, not done, not cancelled and empty, and ignores changes.
#include <cstdint>

#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/PlatformEngine/Keyboard/OnScreenKeyboard.h"
#include "Runtime/PlatformEngine/Keyboard/TouchScreenKeyboardNative.h"

namespace
{
// The script's argument record, passed by reference.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    // The five 32-bit fields are read in place from the script's memory, so their order and width
    // must match the managed struct. This one is passed on as a number; the other four are flags
    // where anything but 0 means true.
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

// The script object's one field: the native keyboard's address.
TouchScreenKeyboardNative*& NativeKeyboardField(ScriptingObjectPtr self)
{
    // Returns a reference to the field itself, so the constructor helper and Destroy can assign
    // through it.
    return ManagedNativePointerField<TouchScreenKeyboardNative>(self);
}

// Read-only counterpart of NativeKeyboardField; the bindings below take a null result to mean that
// there is no native keyboard.
TouchScreenKeyboardNative* NativeKeyboard(ScriptingObjectPtr self)
{
    return ManagedNativePointer<TouchScreenKeyboardNative>(self);
}

// Allocates the native keyboard and leaves its address in the script object, which holds it until
// TouchScreenKeyboard_Destroy deletes it.
void TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(
    ScriptingObjectPtr self, TouchScreenKeyboard_InternalConstructorHelperArguments* arguments, ICallString text,
    ICallString placeholder)
{
    // Comes before the allocation, because the new address has to be stored in a field of self.
    ScriptingNullCheckArgument(self);
    // Both conversions are kept in named locals so that the c_str() pointers stay valid while the
    // constructor runs.
    const std::string utf8Text = text.ToUTF8();
    const std::string utf8Placeholder = placeholder.ToUTF8();
    // A null text is passed as nullptr and so stays distinct from an empty one; the placeholder
    // gets no such distinction and is passed as its converted string.
    NativeKeyboardField(self) = new TouchScreenKeyboardNative(
        text.IsNull() ? nullptr : utf8Text.c_str(), static_cast<int>(arguments->keyboardType),
        arguments->autocorrection != 0, arguments->multiline != 0, arguments->secure != 0, arguments->alert != 0,
        utf8Placeholder.c_str());
}

void TouchScreenKeyboard_Destroy(ScriptingObjectPtr self)
{
    if (TouchScreenKeyboardNative* keyboard = NativeKeyboard(self))
    {
        // Clearing the field after the delete makes a second Destroy do nothing and returns the
        // getters to their values for a missing keyboard.
        delete keyboard;
        NativeKeyboardField(self) = nullptr;
    }
}

// The native object serves only as a presence test here; the text itself comes from the host
// keyboard, so two live script keyboards read the same text.
ScriptingStringPtr TouchScreenKeyboard_get_text(ScriptingObjectPtr self)
{
    return ScriptingStringNew(NativeKeyboard(self) ? GetKeyboardText().c_str() : "");
}

void TouchScreenKeyboard_set_text(ScriptingObjectPtr self, ICallString text)
{
    if (NativeKeyboard(self))
        SetKeyboardText(text.ToUTF8().c_str());
}

// Takes no script object, so unlike the other setters it reaches the host even when no native
// keyboard exists.
void TouchScreenKeyboard_set_hideInput(uint8_t hidden)
{
    SetKeyboardInputHidden(hidden != 0);
}

uint8_t TouchScreenKeyboard_get_active(ScriptingObjectPtr self)
{
    // The host is asked only if the native keyboard exists; the bool result becomes a byte of 0 or
    // 1 for the script.
    return NativeKeyboard(self) && IsKeyboardActive();
}

void TouchScreenKeyboard_set_active(ScriptingObjectPtr self, uint8_t active)
{
    if (!NativeKeyboard(self))
        return;
    // Shows or hides the shared host keyboard, whichever script keyboard made the call.
    if (active != 0)
        ShowKeyboard();
    else
        HideKeyboard();
}

uint8_t TouchScreenKeyboard_get_done(ScriptingObjectPtr self)
{
    return NativeKeyboard(self) && IsKeyboardDone();
}

uint8_t TouchScreenKeyboard_get_wasCanceled(ScriptingObjectPtr self)
{
    return NativeKeyboard(self) && IsKeyboardCanceled();
}
}

void RegisterTouchScreenKeyboardBindings()
{
    // The managed method name already contains the class name, which is why the C++ function name
    // has it twice.
    ScriptingAddInternalCall("KyvexEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
                             SCRIPTING_BINDING(TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper));
    ScriptingAddInternalCall("KyvexEngine.TouchScreenKeyboard::Destroy", SCRIPTING_BINDING(TouchScreenKeyboard_Destroy));
    ScriptingAddInternalCall("KyvexEngine.TouchScreenKeyboard::get_text", SCRIPTING_BINDING(TouchScreenKeyboard_get_text));
    ScriptingAddInternalCall("KyvexEngine.TouchScreenKeyboard::set_text", SCRIPTING_BINDING(TouchScreenKeyboard_set_text));
    ScriptingAddInternalCall("KyvexEngine.TouchScreenKeyboard::set_hideInput",
                             SCRIPTING_BINDING(TouchScreenKeyboard_set_hideInput));
    ScriptingAddInternalCall("KyvexEngine.TouchScreenKeyboard::get_active",
                             SCRIPTING_BINDING(TouchScreenKeyboard_get_active));
    ScriptingAddInternalCall("KyvexEngine.TouchScreenKeyboard::set_active",
                             SCRIPTING_BINDING(TouchScreenKeyboard_set_active));
    ScriptingAddInternalCall("KyvexEngine.TouchScreenKeyboard::get_done", SCRIPTING_BINDING(TouchScreenKeyboard_get_done));
    ScriptingAddInternalCall("KyvexEngine.TouchScreenKeyboard::get_wasCanceled",
                             SCRIPTING_BINDING(TouchScreenKeyboard_get_wasCanceled));
}
