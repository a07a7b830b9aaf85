/*
 * Hands a new keyboard's request to the host in the constructor and raises one shared flag, which
 * the next ShowPendingKeyboard turns into a single show. Two keyboards made before that call are
 * shown once, with the later one's parameters handed over last.
 */
#include "Runtime/PlatformEngine/Keyboard/TouchScreenKeyboardNative.h"

#include "Runtime/PlatformEngine/Keyboard/OnScreenKeyboard.h"

namespace
{
bool gShowRequested = false;
}

TouchScreenKeyboardNative::TouchScreenKeyboardNative(const char* text, int keyboardType, bool autocorrection,
                                                     bool multiline, bool secure, bool alert, const char* placeholder)
    : keyboardType(keyboardType)
    , placeholder(placeholder != nullptr ? placeholder : "")
    , autocorrection(autocorrection)
    , multiline(multiline)
    , secure(secure)
    , alert(alert)
{
    // The member is passed because the parameter of the same name may be null; text goes on as
    // given, null included.
    PrepareKeyboard(static_cast<unsigned>(keyboardType), autocorrection, multiline, secure, alert, text,
                    this->placeholder.c_str());
    gShowRequested = true;
}

void TouchScreenKeyboardNative::ShowPendingKeyboard()
{
    if (!gShowRequested)
        return;
    ShowKeyboard();
    gShowRequested = false;
}
