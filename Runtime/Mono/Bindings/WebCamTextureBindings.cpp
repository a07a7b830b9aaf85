// Bindings of KyvexEngine.WebCamTexture: the code scanner's camera texture
// (made, started and stopped by scripts, its pixels read each frame) and the
// list of cameras. A dead receiver raises NullReferenceException; argument
// errors are logged and answered with null.
#include <cstdint>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Video/WebCamTexture.h"

namespace
{
constexpr int kAwakeFromScript = 4;

// The managed KyvexEngine.WebCamDevice.
struct ManagedWebCamDevice
{
    ScriptingStringPtr name;
    // Set to 1 for a front-facing camera and to 0 for one that is not; no other bit is written
    // here.
    int32_t flags;  // bit 0: faces the user
};
// Elements are written straight into the managed array with this layout, so size and field order
// must match the managed struct. With 64-bit pointers it is 8 bytes of reference, 4 of flags and 4
// of padding.
static_assert(sizeof(ManagedWebCamDevice) == 16, "the managed record is a reference and a word, 16 bytes");

// Creation and the device list do without this: the first has no native object yet, the second
// belongs to no instance.
WebCamTexture& Receiver(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<WebCamTexture>(self); }

void WebCamTexture_Internal_CreateWebCamTexture(ScriptingObjectPtr self, ICallString name, int width, int height,
                                                int fps)
{
    const std::string deviceName = name.AsUTF8();
    auto* texture = static_cast<WebCamTexture*>(Object::CreateByClassID(WebCamTexture::kClassID, 0, kMemBaseObject));
    // Defaults go in before the requested values below; in the other order the reset would wipe
    // them.
    texture->ResetToDefaults();
    ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeAfterLoad(kAwakeFromScript);
    texture->SetRequestedWidth(width);
    texture->SetRequestedHeight(height);
    // Creation takes whole frames per second, while the later setter takes a float; 30 arrives as
    // 30.0f.
    texture->SetRequestedFPS(float(fps));
    // An empty name picks the default camera. The deviceName setter has no such fallback and hands
    // an empty name on as it is.
    texture->SetDeviceName(deviceName.empty() ? texture->DefaultDeviceName() : deviceName);
}

void WebCamTexture_Play(ScriptingObjectPtr self) { Receiver(self).Play(); }

void WebCamTexture_Stop(ScriptingObjectPtr self) { Receiver(self).Stop(); }

uint8_t WebCamTexture_get_isPlaying(ScriptingObjectPtr self) { return Receiver(self).IsPlaying(); }

void WebCamTexture_set_deviceName(ScriptingObjectPtr self, ICallString name) { Receiver(self).SetDeviceName(name.AsUTF8()); }

void WebCamTexture_set_requestedFPS(ScriptingObjectPtr self, float fps) { Receiver(self).SetRequestedFPS(fps); }

void WebCamTexture_set_requestedWidth(ScriptingObjectPtr self, int width) { Receiver(self).SetRequestedWidth(width); }

void WebCamTexture_set_requestedHeight(ScriptingObjectPtr self, int height)
{
    Receiver(self).SetRequestedHeight(height);
}

ScriptingArrayPtr WebCamTexture_get_devices()
{
    // One snapshot sets both the array length and the loop bound, so they agree even if a camera
    // comes or goes meanwhile. With no camera, scripts get an empty array, not null.
    const std::vector<CameraDevice> devices = EnumerateCameraDevices();
    ScriptingArrayPtr array = ScriptingArrayNew(GetCommonScriptingClasses().webCamDevice, sizeof(ManagedWebCamDevice),
                                                int(devices.size()));
    for (size_t i = 0; i < devices.size(); ++i)
    {
        auto& element = ScriptingArrayElement<ManagedWebCamDevice>(array, i);
        element.flags = devices[i].isFrontFacing ? 1 : 0;
        // The name is a reference inside the array: stored through the collector.
        const int offset = int(reinterpret_cast<char*>(&element.name) - reinterpret_cast<char*>(array));
        // The offset counts from the start of the array object, so it covers the array header and
        // the elements before this one: the name of element 2 lies 2 * 16 = 32 bytes beyond that
        // of element 0.
        ScriptingObjectSetFieldObject(array, offset, ScriptingStringNew(devices[i].name.c_str()));
    }
    return array;
}

// The current frame (RGBA, row 0 the bottom of the picture) into `colors`,
// or into a new array of the frame's size; a stopped camera leaves the
// array as it is.
ScriptingArrayPtr WebCamTexture_GetPixels32(ScriptingObjectPtr self, ScriptingArrayPtr colors)
{
    WebCamTexture& texture = Receiver(self);
    // The returned buffer is not used. The call comes before the size is read, so a size changed
    // by it is the one checked and copied below.
    if (texture.IsCaptureStarted())
        texture.GetImageBuffer();
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    // Widened before multiplying: 65536 * 65536 would wrap to 0 in 32 bits and match an empty
    // array.
    const int64_t count = int64_t(width) * height;
    if (colors)
    {
        // The length must match exactly, so a longer array is refused too. A 640 x 480 frame needs
        // 307200 elements.
        if (int64_t(ScriptingArrayLength(colors)) != count)
        {
            ErrorString(FormatString("Input color array length needs to match width * height, but %d != %d * %d",
                                     int(ScriptingArrayLength(colors)), width, height));
            return nullptr;
        }
    }
    else
        colors = ScriptingArrayNew(GetCommonScriptingClasses().color32, sizeof(ColorRGBA32), int(count));
    // Read back from the array, so a passed array and a new one take the same path. At length 0
    // there is no element 0 to point at, hence the null. The size is given in bytes: 307200 pixels
    // of 4 bytes make 1228800.
    const size_t length = ScriptingArrayLength(colors);
    texture.GetPixels(kTexFormatRGBA32, length ? &ScriptingArrayElement<ColorRGBA32>(colors, 0) : nullptr,
                      length * sizeof(ColorRGBA32));
    return colors;
}

int WebCamTexture_get_videoRotationAngle(ScriptingObjectPtr self) { return Receiver(self).GetVideoRotationAngle(); }

uint8_t WebCamTexture_get_didUpdateThisFrame(ScriptingObjectPtr self) { return Receiver(self).DidUpdateThisFrame(); }
} // namespace

void RegisterWebCamTextureBindings()
{
    // The prefix is shared by the names in the list, and each must spell the managed method
    // exactly, including INTERNAL_CALL_ where it stands.
    ScriptingAddInternalCalls(
        "KyvexEngine.WebCamTexture::",
        {
            {"Internal_CreateWebCamTexture", SCRIPTING_BINDING(WebCamTexture_Internal_CreateWebCamTexture)},
            {"INTERNAL_CALL_Play", SCRIPTING_BINDING(WebCamTexture_Play)},
            {"INTERNAL_CALL_Stop", SCRIPTING_BINDING(WebCamTexture_Stop)},
            {"get_isPlaying", SCRIPTING_BINDING(WebCamTexture_get_isPlaying)},
            {"set_deviceName", SCRIPTING_BINDING(WebCamTexture_set_deviceName)},
            {"set_requestedFPS", SCRIPTING_BINDING(WebCamTexture_set_requestedFPS)},
            {"set_requestedWidth", SCRIPTING_BINDING(WebCamTexture_set_requestedWidth)},
            {"set_requestedHeight", SCRIPTING_BINDING(WebCamTexture_set_requestedHeight)},
            {"get_devices", SCRIPTING_BINDING(WebCamTexture_get_devices)},
            {"GetPixels32", SCRIPTING_BINDING(WebCamTexture_GetPixels32)},
            {"get_videoRotationAngle", SCRIPTING_BINDING(WebCamTexture_get_videoRotationAngle)},
            {"get_didUpdateThisFrame", SCRIPTING_BINDING(WebCamTexture_get_didUpdateThisFrame)},
        });
}
