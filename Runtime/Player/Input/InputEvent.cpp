/*
 * Copies an input event field by field, with a deep copy of its command name. The copy
 * constructor, the assignment and the name setter all go through one duplicating helper, so two
 * events never share a buffer and the destructor can free its own.
 */
#include "Runtime/Player/Input/InputEvent.h"

#include <cstring>

namespace
{
char* DuplicateName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t size = std::strlen(name) + 1;
    char* copy = new char[size];
    std::memcpy(copy, name, size);
    return copy;
}
}

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), button(other.button), modifiers(other.modifiers), pressure(other.pressure),
      clickCount(other.clickCount), character(other.character), keyCode(other.keyCode),
      commandName(DuplicateName(other.commandName))
{
    mousePosition[0] = other.mousePosition[0];
    mousePosition[1] = other.mousePosition[1];
    delta[0] = other.delta[0];
    delta[1] = other.delta[1];
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    mousePosition[0] = other.mousePosition[0];
    mousePosition[1] = other.mousePosition[1];
    delta[0] = other.delta[0];
    delta[1] = other.delta[1];
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    SetCommandName(other.commandName);
    return *this;
}

InputEvent::~InputEvent()
{
    delete[] commandName;
}

void InputEvent::SetCommandName(const char* name)
{
    // Copying before freeing keeps the call valid when name is this event's own command name, and
    // leaves the old name in place if the allocation throws.
    char* copy = DuplicateName(name);
    delete[] commandName;
    commandName = copy;
}
