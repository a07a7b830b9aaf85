/*
 * Translates between key codes and key names. NameOf derives a code's name from fixed tables and
 * ranges; the map for the other direction is built by running it over the codes 0 to 569, so both
 * directions agree. Without the map, names resolve to 0, while codes still give their names.
 */
#include "Runtime/Player/Input/KeyCodes.h"

#include <memory>
#include <unordered_map>

namespace
{
std::unique_ptr<std::unordered_map<std::string, int>> gKeyNameMap;

struct NamedCode
{
    int code;
    const char* name;
};
const NamedCode kSpecialNames[] = {
    {8, "backspace"}, {9, "tab"}, {12, "clear"}, {13, "return"}, {19, "pause"},
    {27, "escape"}, {32, "space"}, {127, "delete"}, {271, "enter"}, {272, "equals"},
};

const char* const kNamesFrom266[] = {"[.]", "[/]", "[*]", "[-]", "[+]"};
const char* const kNamesFrom273[] = {"up", "down", "right", "left", "insert", "home", "end", "page up", "page down"};
// The 23 names fill codes 300 to 322. Code 323 is already the first mouse button, which NameOf
// tests earlier, so a name appended here would never be used.
const char* const kNamesFrom300[] = {
    "numlock",   "caps lock", "scroll lock", "right shift", "left shift",   "right ctrl", "left ctrl", "right alt",
    "left alt",  "right cmd", "left cmd",    "left super",  "right super",  "alt gr",     "compose",   "help",
    "print screen", "sys req", "break",      "menu",        "power",        "euro",       "undo",
};

template<size_t N>
std::string FromList(const char* const (&names)[N], int first, int code)
{
    return code >= first && code < first + int(N) ? names[code - first] : std::string();
}

std::string NameOf(int code)
{
    for (const auto& entry : kSpecialNames)
        if (entry.code == code)
            return entry.name;
    if ((code >= 33 && code <= 64 && code != 37) || (code >= 91 && code <= 122))
        return std::string(1, char(code));
    if (code >= 160 && code <= 255)
        return "world " + std::to_string(code - 160);
    if (code >= 256 && code <= 265)
        return "[" + std::to_string(code - 256) + "]";
    if (code >= 282 && code <= 296)
        return "f" + std::to_string(code - 281);
    if (code >= kMouseButtonKeyCode && code < kAnyJoystickButtonKeyCode)
        return "mouse " + std::to_string(code - kMouseButtonKeyCode);
    if (code >= kAnyJoystickButtonKeyCode && code < kJoystickButtonKeyCode)
        return "joystick button " + std::to_string(code - kAnyJoystickButtonKeyCode);
    if (code >= kJoystickButtonKeyCode && code < kKeyCodeCount)
    {
        // For code 375 the index is 25, which gives joystick 1 + 25 / 20 = 2 and button 25 % 20 =
        // 5, so "joystick 2 button 5".
        const int index = code - kJoystickButtonKeyCode;
        return "joystick " + std::to_string(1 + index / kJoystickButtonCount) + " button " +
               std::to_string(index % kJoystickButtonCount);
    }
    // The three lists cover separate code ranges, so at most one gives a name; a code in none of
    // them, such as 0, ends with an empty one.
    std::string name = FromList(kNamesFrom266, 266, code);
    if (name.empty())
        name = FromList(kNamesFrom273, 273, code);
    if (name.empty())
        name = FromList(kNamesFrom300, 300, code);
    return name;
}
}

std::string KeyNameFromCode(int code)
{
    return code >= 0 && code < kKeyCodeCount ? NameOf(code) : std::string();
}

int KeyCodeFromName(const std::string& name)
{
    if (name.empty() || gKeyNameMap == nullptr)
        return 0;
    auto found = gKeyNameMap->find(name);
    return found == gKeyNameMap->end() ? 0 : found->second;
}

void BuildKeyNameMap()
{
    if (gKeyNameMap != nullptr)
        return;
    gKeyNameMap = std::make_unique<std::unordered_map<std::string, int>>();
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        std::string name = NameOf(code);
        // Codes without a name stay out of the map. If two codes had the same name, the higher
        // would replace the lower here, and the lower would change when an axis is stored and read
        // back.
        if (!name.empty())
            (*gKeyNameMap)[name] = code;
    }
}

void FreeKeyNameMap()
{
    gKeyNameMap.reset();
}
