#pragma once
// The native half of a script's on-screen keyboard object. Making one
// prepares the host keyboard with the request at once and asks for it to be
// shown at the start of the next repaint (ShowPendingKeyboard), so a new
// keyboard appears one frame after the script opened it. Every object talks
// to the one host keyboard. Threading: main thread only.
#include <string>

class TouchScreenKeyboardNative
{
public:
    TouchScreenKeyboardNative(const char* text, int keyboardType, bool autocorrection, bool multiline, bool secure,
                              bool alert, const char* placeholder);

    // Shows the host keyboard when a keyboard was made since the last call.
    static void ShowPendingKeyboard();

    int keyboardType;
    std::string placeholder;
    bool autocorrection;
    bool multiline;
    bool secure;
    bool alert;
};
