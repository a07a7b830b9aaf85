#pragma once
// InputEvent: one user-interface input event (a mouse button going down or
// up, the pointer moving or dragging, a key, a repaint or layout pass). The
// host's mouse emulation fills them from touches; the immediate-mode GUI
// queues them and hands them to scripts, one native record per managed event.
// The record owns its command name; a copy owns its own duplicate.
// Threading: main thread only.

#include <cstdint>

class InputEvent
{
public:
    // Event types shared by every user of the record.
    enum Type : int64_t
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kRepaint = 7,
        kLayout = 8,
        kIgnore = 11,  // the default; queues drop it
        kUsed = 12,
    };

    InputEvent() = default;
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    const char* GetCommandName() const { return commandName; }
    // Replaces the command name with a copy of name (none for null).
    void SetCommandName(const char* name);

    int64_t type = kIgnore;  // read by scripts as a 32-bit value
    float mousePosition[2] = {0.0f, 0.0f};  // GUI coordinates, origin top-left
    float delta[2] = {0.0f, 0.0f};  // pointer movement
    int32_t button = 0;
    int32_t modifiers = 0;  // bit 0 is Shift
    float pressure = 0.0f;  // 1 for events made from touches
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;

private:
    char* commandName = nullptr;  // owned, zero-terminated; null for none
};
