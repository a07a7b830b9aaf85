// Bindings of KyvexEngine.Handheld: the full-screen movie player and
// vibration of the host. The background colour goes through 8-bit channels
// as the device's player takes it. A movie request answers whether it starts.
#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/PlatformEngine/Handheld/HandheldMedia.h"

namespace
{
uint8_t Handheld_PlayFullScreenMovie(ScriptingStringPtr path, const ColorRGBAf* color, int controlMode, int scalingMode)
{
    const ColorRGBA32 bytes = color->ToColorRGBA32();
    const float channels[4] = {bytes.r / 255.0f, bytes.g / 255.0f, bytes.b / 255.0f, bytes.a / 255.0f};
    return PlayFullScreenMovie(ScriptingStringToUTF8(path), channels, controlMode, scalingMode) ? 1 : 0;
}

void Handheld_Vibrate() { PlayVibration(); }
} // namespace

void RegisterHandheldBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Handheld::INTERNAL_CALL_PlayFullScreenMovie",
                             SCRIPTING_BINDING(Handheld_PlayFullScreenMovie));
    ScriptingAddInternalCall("KyvexEngine.Handheld::Vibrate", SCRIPTING_BINDING(Handheld_Vibrate));
}
