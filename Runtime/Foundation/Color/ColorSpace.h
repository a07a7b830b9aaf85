#pragma once
// The colour space the player renders in. The answer combines the player
// settings (a higher layer) and the graphics device's sRGB capability, which
// those layers supply through hooks when they start; without hooks the
// answer is "not set". Settings that ask for linear on a device without
// sRGB get gamma, and a warning says so once (again after new hooks).
// Threading: hooks are installed at start-up on the main thread; the query
// may run anywhere afterwards.

enum ColorSpace
{
    kUninitializedColorSpace = -1, // no player settings loaded
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

struct ActiveColorSpaceHooks
{
    // Writes the player settings' colour space; false when none are loaded.
    bool (*getPlayerSettingsColorSpace)(int& colorSpace) = nullptr;
    // True when the graphics device can read and write sRGB textures.
    bool (*deviceSupportsSRGB)() = nullptr;
};

void SetActiveColorSpaceHooks(const ActiveColorSpaceHooks& hooks);
// The hooks installed so far (each layer sets its own and keeps the others').
const ActiveColorSpaceHooks& GetActiveColorSpaceHooks();
ColorSpace GetActiveColorSpace();
