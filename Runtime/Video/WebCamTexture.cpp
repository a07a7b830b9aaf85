/*
 * Fills a texture with live camera frames through the host's capture hooks. InitCapture makes a
 * host controller and a CaptureRecord, which the texture owns and the host hands back to
 * OnCapturedFrame with each frame. That callback puts the native texture behind the texture's ID
 * and flags the frame; Update then adopts its size and sets its sampling, while GetImageBuffer
 * copies its pixels to memory only when asked. m_CaptureStarted guards the use of the controller,
 * and Stop ends the capture, its record and the pixel buffer together. A hook may be absent, so
 * each is tested before it is called.
 */
#include "Runtime/Video/WebCamTexture.h"

#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Video/CameraCaptureHooks.h"

namespace
{
constexpr int kFilterBilinear = 1;
constexpr int kWrapClamp = 1;

bool HostRendersWithMetal() { return GetHostRenderingAPI() == kHostRenderingMetal; }

bool Listed(const std::vector<CameraDevice>& devices, const std::string& name)
{
    for (const CameraDevice& device : devices)
        if (device.name == name)
            return true;
    return false;
}
} // namespace

// The list keeps the host's order, because a position in it is the device index later given to the
// create hook. Without an enumerate hook it is empty, as if there were no cameras.
std::vector<CameraDevice> EnumerateCameraDevices()
{
    std::vector<CameraDevice> devices;
    const CameraCaptureHooks& hooks = GetCameraCaptureHooks();
    if (!hooks.enumerateDevices)
        return devices;
    // The lambda captures nothing, so it can be passed as a plain function pointer; the list
    // travels as the first argument. It is a local, so the host has to report its devices before
    // the hook returns.
    hooks.enumerateDevices(&devices, [](void* list, const char* name, int isFrontFacing) {
        auto& listed = *static_cast<std::vector<CameraDevice>*>(list);
        std::string unique = name ? name : "";
        // The suffix is added to the name already extended, not to the original, so the name grows
        // on each pass and must at last differ from all those listed.
        for (int suffix = 1; Listed(listed, unique); ++suffix)
            unique += FormatString(" %d", suffix);
        listed.push_back({unique, isFrontFacing != 0});
    });
    return devices;
}

// Returns -1 after logging when nothing fits. The devices are enumerated anew on each call, so the
// index fits the cameras present now.
int FindCameraDeviceIndex(const std::string& name)
{
    const std::vector<CameraDevice> devices = EnumerateCameraDevices();
    if (name.empty())
    {
        if (!devices.empty())
            return 0;
        ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by "
                    "other applications (like Skype).");
        return -1;
    }
    for (size_t index = 0; index < devices.size(); ++index)
        if (devices[index].name == name)
            return int(index);
    ErrorString("Cannot find webcam device " + name + ".");
    return -1;
}

WebCamTexture::WebCamTexture(MemLabelIdentifier label, int mode) : BaseWebCamTexture(label, mode) {}

WebCamTexture::~WebCamTexture() { Stop(); }

// Stop uses m_TexID, so it runs before the base class cleans up.
void WebCamTexture::CleanupBeforeDestroy()
{
    Stop();
    BaseWebCamTexture::CleanupBeforeDestroy();
}

// GetPixels describes the pixel buffer by this same format, so the two have to change together.
int WebCamTexture::GetVideoFormat() const { return kTexFormatBGRA32; }

std::string WebCamTexture::DefaultDeviceName() const
{
    if (!m_DeviceName.empty())
        return m_DeviceName;
    const std::vector<CameraDevice> devices = EnumerateCameraDevices();
    return devices.empty() ? std::string(kNoCameraName) : devices.front().name;
}

// Leaves m_CaptureStarted false when no camera is found or the host makes no controller; callers
// test that flag, as nothing is returned.
void WebCamTexture::InitCapture()
{
    m_KeepsPixelBuffer = false;
    const int index = FindCameraDeviceIndex(m_DeviceName);
    if (index < 0)
        return;
    const CameraCaptureHooks& hooks = GetCameraCaptureHooks();
    auto* record = new CaptureRecord;
    // The record's address goes to the host here and comes back in OnCapturedFrame, so the record
    // must stay in place until the capture stops. The rate is cut to a whole number: 29.9 asks for
    // 29.
    record->controller = hooks.create ? hooks.create(index, m_RequestedWidth, m_RequestedHeight,
                                                     int(m_RequestedFPS), record)
                                      : nullptr;
    record->textureID = m_TexID;
    m_CaptureStarted = record->controller != nullptr;
    if (!m_CaptureStarted)
    {
        // No controller holds the record: it goes now, so nothing asks the
        // host about a capture that does not exist.
        delete record;
        Stop();
        return;
    }
    m_Capture = record;
    if (HostRendersWithMetal())
        if (auto* metal = dynamic_cast<GfxDeviceMetal*>(GetGfxDeviceNoCheck()))
            metal->SetDefaultTextureMetal(m_TexID);  // sampled until the first frame arrives
}

// Also resumes a paused capture, as the start hook is called either way. The texture counts as
// playing even if no capture could be made, and a later Play tries again.
void WebCamTexture::Play()
{
    const CameraCaptureHooks& hooks = GetCameraCaptureHooks();
    if (!m_CaptureStarted)
        InitCapture();
    if (m_CaptureStarted && hooks.start)
        hooks.start(m_Capture->controller);
    m_IsPlaying = true;
}

void WebCamTexture::Pause()
{
    const CameraCaptureHooks& hooks = GetCameraCaptureHooks();
    if (m_CaptureStarted && hooks.pause)
        hooks.pause(m_Capture->controller);
    m_IsPlaying = false;
}

// May be called repeatedly: without a capture it only clears the playing state.
void WebCamTexture::Stop()
{
    if (m_CaptureStarted)
    {
        const CameraCaptureHooks& hooks = GetCameraCaptureHooks();
        // The host has to be done with the controller before the record is deleted below, because
        // OnCapturedFrame writes through the record's pointer.
        if (hooks.stop)
            hooks.stop(m_Capture->controller);
        // The frame's native texture went with the capture: the ID stops naming it.
        if (GfxDevice* device = GetGfxDeviceNoCheck())
            device->UnregisterNativeTexture(m_TexID);
        delete m_Capture;
        m_Capture = nullptr;
        m_CaptureStarted = false;
        FreePixelBuffer();
    }
    m_IsPlaying = false;
}

void WebCamTexture::OnCapturedFrame(intptr_t nativeTexture, void* record)
{
    auto& capture = *static_cast<CaptureRecord*>(record);
    capture.nativeTexture = nativeTexture;
    // Marks the frame as new and its pixels as not read. If several frames arrive between two
    // updates, the update shows only the last.
    capture.flags = {1, 0};
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->RegisterNativeTexture(capture.textureID, nativeTexture);
}

void WebCamTexture::Update()
{
    if (!m_CaptureStarted || !m_Capture || !m_Capture->flags.newFrame)
        return;
    const CameraCaptureHooks& hooks = GetCameraCaptureHooks();
    int width = 0, height = 0;
    if (hooks.frameSize)
        hooks.frameSize(m_Capture->controller, &width, &height);
    // The texture's size is the frame it shows from the update that shows
    // it, so a script sizing its pixel array (or a quad) by width and height
    // gets the picture's; a buffer of another frame size is read anew.
    if (width > 0 && height > 0 && (m_FrameWidth != width || m_FrameHeight != height))
    {
        // With the new size stored, GetImageBuffer no longer sees a difference, so the old buffer
        // has to be freed as well. Going from 8 x 4 to 12 x 6, a kept buffer of 128 bytes would be
        // given to the host for 288.
        m_FrameWidth = width;
        m_FrameHeight = height;
        FreePixelBuffer();
    }
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (device && !HostRendersWithMetal())
    {
        // Each frame is a new native texture: its sampling is set every time.
        const GfxDevice::TextureBinding binding{0, -1, m_TexID};
        device->SetTextures(kShaderStageFragment, 1, &binding);
        device->SetTextureParams(m_TexID, kTexDim2D, kFilterBilinear, kWrapClamp, 1, false, 0, 0.0f);
    }
    m_DidUpdateThisFrame = true;
    // Only the new-frame flag is cleared. Pixels read before this update stay valid and are not
    // fetched again.
    m_Capture->flags.newFrame = 0;
}

uint32_t* WebCamTexture::GetImageBuffer()
{
    if (!m_Capture || m_Capture->flags.pixelsRead)
        return m_PixelBuffer;
    const CameraCaptureHooks& hooks = GetCameraCaptureHooks();
    int width = 0, height = 0;
    if (hooks.frameSize)
        hooks.frameSize(m_Capture->controller, &width, &height);
    // The buffer is reused while the frame size stays the same. It is missing on the first read
    // and after Update has met a new size.
    if (!m_PixelBuffer || m_FrameWidth != width || m_FrameHeight != height)
    {
        m_FrameWidth = width;
        m_FrameHeight = height;
        AllocatePixelBuffer(width, height);
    }
    if (hooks.readToMemory)
        hooks.readToMemory(m_Capture->controller, m_PixelBuffer, width, height);
    m_Capture->flags.pixelsRead = 1;
    return m_PixelBuffer;
}

bool WebCamTexture::GetPixels(int format, void* destination, size_t byteLength)
{
    if (!m_CaptureStarted)
    {
        ErrorString("Cannot get pixels when webcam is not running");
        return false;
    }
    // Has to come before the size is used, since it may change m_FrameWidth and m_FrameHeight to
    // those of a frame not shown yet.
    uint32_t* pixels = GetImageBuffer();
    const int64_t rowBytes = GetRowBytesFromWidthAndFormat(m_FrameWidth, format);
    // Rows are packed without padding, so a 4 x 4 frame in RGBA32 needs 4 * 16 = 64 bytes. The
    // product is taken in 64 bits so that a large frame cannot overflow it.
    if (int64_t(byteLength) < int64_t(m_FrameHeight) * rowBytes)
    {
        ErrorString("Buffer is too small to get image data");
        return false;
    }
    ImageRef into(m_FrameWidth, m_FrameHeight, int(rowBytes), format, destination);
    // The source is always four bytes a pixel; the blit converts it to the format asked for.
    into.BlitImage(ImageRef(m_FrameWidth, m_FrameHeight, m_FrameWidth * 4, kTexFormatBGRA32, pixels));
    return true;
}

int WebCamTexture::GetVideoRotationAngle()
{
    if (!m_CaptureStarted)
    {
        ErrorStringObject("Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0",
                          GetInstanceID());
        return 0;
    }
    const CameraCaptureHooks& hooks = GetCameraCaptureHooks();
    // A capture without this hook reports 0 and logs nothing, unlike the case above.
    return hooks.videoRotationDeg ? hooks.videoRotationDeg(m_Capture->controller) : 0;
}

bool WebCamTexture::IsVideoVerticallyMirrored()
{
    if (!m_CaptureStarted)
    {
        ErrorStringObject("Accesing WebCamTexture.videoVerticallyMirrored before it is fully inited. Returning false",
                          GetInstanceID());
        return false;
    }
    const CameraCaptureHooks& hooks = GetCameraCaptureHooks();
    return hooks.isVerticallyMirrored && hooks.isVerticallyMirrored(m_Capture->controller);
}

void WebCamTexture::RegisterClass() { RegisterClassAfterBase<WebCamTexture, Texture>("WebCamTexture", false); }
