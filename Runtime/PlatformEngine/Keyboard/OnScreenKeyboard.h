#pragma once
// The engine's way to the host's on-screen keyboard: plain entry points that
// scripts' keyboard objects and the engine call, over the host keyboard that
// the host installs (IKeyboardHost). Without a host keyboard the queries
// answer false or the empty text and the rest does nothing. The request to
// hide the input line above the keyboard is kept here, with a marker of its
// change that the host consumes when it places its input.
// Threading: main thread only; the request is a plain process-wide value.
#include <string>

// What the engine hands the host for one keyboard request (platform values).
struct KeyboardParams
{
    const char* text = nullptr;         // UTF-8 initial text; null for none
    const char* placeholder = nullptr;  // UTF-8 placeholder of the one-line field
    int keyboardType = 0;               // 0 to 7
    int autocorrectionType = 0;         // 0 default, 1 none
    int keyboardAppearance = 0;         // 0 default, 1 alert
    bool multiline = false;
    bool secure = false;
};

// The host keyboard. `InstanceExists` tells whether the host's keyboard
// object exists; the setters and text accessors create it when missing.
class IKeyboardHost
{
public:
    virtual ~IKeyboardHost() = default;
    virtual bool InstanceExists() = 0;
    virtual void SetKeyboardParams(const KeyboardParams& params) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string GetText() = 0;
    // These run only on an existing instance.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsActive() = 0;
    virtual bool IsDone() = 0;
    virtual bool IsCanceled() = 0;
    virtual void UpdateInputHidden() = 0;
};
void SetKeyboardHost(IKeyboardHost* host);
IKeyboardHost* GetKeyboardHost();

// Script values: keyboard type 0 to 7 (larger values give the default
// keyboard, 0), autocorrection and alert as booleans.
void PrepareKeyboard(unsigned keyboardType, int autocorrection, bool multiline, bool secure, int alert,
                     const char* text, const char* placeholder);
void ShowKeyboard();
void HideKeyboard();
void SetKeyboardText(const char* text);
std::string GetKeyboardText();
bool IsKeyboardActive();
bool IsKeyboardDone();
bool IsKeyboardCanceled();
// Stores the request and marks it changed; an active keyboard applies it at once.
void SetKeyboardInputHidden(bool hidden);

// The stored request, and its change marker (answered, then cleared).
bool GetKeyboardInputHiddenRequest();
bool TakeKeyboardInputHiddenChange();
