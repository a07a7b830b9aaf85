/*
 * Forwards each keyboard call to the installed host object through one global pointer. Preparing
 * the keyboard and setting or reading text need just that pointer; showing, hiding and the state
 * queries also need an existing instance, so asking for the state never creates one. The
 * hidden-input request is held here, so it is kept even while no host is installed.
 */
#include "Runtime/PlatformEngine/Keyboard/OnScreenKeyboard.h"

namespace
{
IKeyboardHost* gHost = nullptr;
bool gInputHidden = false;
bool gInputHiddenChanged = false;

const unsigned kLastKeyboardType = 7;

bool HostInstanceExists()
{
    return gHost != nullptr && gHost->InstanceExists();
}
}

void SetKeyboardHost(IKeyboardHost* host)
{
    gHost = host;
}

IKeyboardHost* GetKeyboardHost()
{
    return gHost;
}

void PrepareKeyboard(unsigned keyboardType, int autocorrection, bool multiline, bool secure, int alert,
                     const char* text, const char* placeholder)
{
    if (gHost == nullptr)
        return;
    KeyboardParams params;
    params.text = text;
    params.placeholder = placeholder;
    // The type is unsigned, so a script's -1 arrives as a huge number and becomes 0, just as 8
    // does.
    params.keyboardType = keyboardType <= kLastKeyboardType ? static_cast<int>(keyboardType) : 0;
    params.autocorrectionType = autocorrection != 0 ? 0 : 1;
    params.keyboardAppearance = alert != 0 ? 1 : 0;
    params.multiline = multiline;
    params.secure = secure;
    gHost->SetKeyboardParams(params);
}

void ShowKeyboard()
{
    if (HostInstanceExists())
        gHost->Show();
}

void HideKeyboard()
{
    if (HostInstanceExists())
        gHost->Hide();
}

void SetKeyboardText(const char* text)
{
    if (gHost != nullptr)
        gHost->SetText(text != nullptr ? text : "");
}

std::string GetKeyboardText()
{
    return gHost != nullptr ? gHost->GetText() : std::string();
}

bool IsKeyboardActive()
{
    return HostInstanceExists() && gHost->IsActive();
}

bool IsKeyboardDone()
{
    return HostInstanceExists() && gHost->IsDone();
}

bool IsKeyboardCanceled()
{
    return HostInstanceExists() && gHost->IsCanceled();
}

void SetKeyboardInputHidden(bool hidden)
{
    gInputHidden = hidden;
    gInputHiddenChanged = true;
    // The marker is set before this call, so the host already sees the change when it updates;
    // otherwise the marker waits.
    if (HostInstanceExists() && gHost->IsActive())
        gHost->UpdateInputHidden();
}

bool GetKeyboardInputHiddenRequest()
{
    return gInputHidden;
}

bool TakeKeyboardInputHiddenChange()
{
    // Read before clearing: a second call answers false until the next request, even one that
    // repeats the old value.
    const bool changed = gInputHiddenChanged;
    gInputHiddenChanged = false;
    return changed;
}
