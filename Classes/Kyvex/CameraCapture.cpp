#include "Classes/Kyvex/CameraCapture.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Classes/Kyvex/HostMediaAuthorization.h"
#include "Classes/Kyvex/HostRendering.h"
#include "Classes/Kyvex/TextureCache.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Video/CameraCaptureHooks.h"
#include "Runtime/Video/WebCamTexture.h"

namespace
{
CapturedFrameCallback gCapturedFrame = nullptr;
int PortraitOrientation() { return 1; }
int (*gContentOrientation)() = PortraitOrientation;

struct PresetCandidate
{
    const char* preset;
    int width;
};
const PresetCandidate kPresetCandidates[] = {
    {media::kPreset352x288, 352},
    {media::kPreset640x480, 640},
    {media::kPreset1280x720, 1280},
    {media::kPreset1920x1080, 1920},
};

void LogError(const char* message) { LogMessage(message, 0, "", 0, 1, 0); }
}  // namespace

void SetCapturedFrameCallback(CapturedFrameCallback callback) { gCapturedFrame = callback; }
void SetCaptureContentOrientationSource(int (*source)()) { gContentOrientation = source ? source : PortraitOrientation; }

void InitVideoSampling(VideoSampling* sampling)
{
    sampling->cvTextureCache = CreateTextureCache();
    sampling->cvTextureCacheTexture = nullptr;
    sampling->cvImageBuffer.reset();
}

void ReleaseVideoSampling(VideoSampling* sampling)
{
    sampling->cvImageBuffer.reset();
    sampling->decodingFrame = {};
    delete sampling->cvTextureCacheTexture;
    sampling->cvTextureCacheTexture = nullptr;
    delete sampling->cvTextureCache;
    sampling->cvTextureCache = nullptr;
}

namespace
{
// Replaces the record's texture by a new one made from the frame's pixels.
intptr_t MakeSampledTexture(VideoSampling* sampling, const media::ImageBuffer& image)
{
    if (sampling->cvTextureCacheTexture)
    {
        delete sampling->cvTextureCacheTexture;
        sampling->cvTextureCacheTexture = nullptr;
        FlushTextureCache(sampling->cvTextureCache);
    }
    if (!sampling->cvTextureCache)
        return 0;
    // Tightly packed rows become the texture as they are; padded rows are packed first.
    const size_t rowBytes = size_t(image.width) * 4;
    if (image.rowBytes == rowBytes && image.width > 0 && image.height > 0)
        sampling->cvTextureCacheTexture =
            CreateTextureFromPixels(sampling->cvTextureCache, image.bytes.data(), image.width, image.height);
    else
    {
        PixelBuffer pixels(image.width, image.height);
        for (int y = 0; y < image.height; ++y)
            std::memcpy(pixels.bytes.data() + pixels.rowBytes * y, image.bytes.data() + image.rowBytes * y,
                        pixels.rowBytes);
        sampling->cvTextureCacheTexture =
            CreateTextureFromImageBuffer(sampling->cvTextureCache, &pixels, image.width, image.height);
    }
    return LastSampledTexture(sampling);
}
}  // namespace

intptr_t SampleVideoFrame(VideoSampling* sampling, std::shared_ptr<const media::ImageBuffer> frame,
                          uint64_t* width, uint64_t* height)
{
    sampling->cvImageBuffer = std::move(frame);
    const media::ImageBuffer& image = *sampling->cvImageBuffer;
    *width = uint64_t(image.width);
    *height = uint64_t(image.height);
    return MakeSampledTexture(sampling, image);
}

intptr_t SampleCameraFrame(VideoSampling* sampling, std::shared_ptr<const media::ImageBuffer> frame,
                           uint64_t* width, uint64_t* height)
{
    sampling->cvImageBuffer = std::move(frame);
    const media::ImageBuffer& image = *sampling->cvImageBuffer;
    *width = uint64_t(image.width);
    *height = uint64_t(image.height);
    media::ImageBuffer upright;
    upright.width = image.width;
    upright.height = image.height;
    upright.rowBytes = size_t(image.width) * 4;
    upright.bytes.resize(upright.rowBytes * size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        std::memcpy(upright.bytes.data() + upright.rowBytes * size_t(image.height - 1 - y),
                    image.bytes.data() + image.rowBytes * size_t(y), upright.rowBytes);
    return MakeSampledTexture(sampling, upright);
}

media::ImageBuffer* DecodingFrame(VideoSampling* sampling)
{
    return sampling->cvTextureCache && sampling->cvTextureCache->api == apiMetal ? &sampling->decodingFrame
                                                                                 : nullptr;
}

intptr_t SampleDecodedFrame(VideoSampling* sampling, uint64_t* width, uint64_t* height)
{
    sampling->cvImageBuffer.reset();
    media::ImageBuffer& image = sampling->decodingFrame;
    *width = uint64_t(image.width);
    *height = uint64_t(image.height);
    if (sampling->cvTextureCacheTexture && image.rowBytes == size_t(image.width) * 4 &&
        TradeCacheTexturePixels(sampling->cvTextureCacheTexture, image.bytes, image.width, image.height))
        return LastSampledTexture(sampling);
    return MakeSampledTexture(sampling, image);
}

intptr_t LastSampledTexture(const VideoSampling* sampling)
{
    return sampling->cvTextureCacheTexture ? TextureHandleFromCacheEntry(sampling->cvTextureCacheTexture) : 0;
}

CameraCaptureController::~CameraCaptureController() { ReleaseVideoSampling(&_cmVideoSampling); }

bool CameraCaptureController::initCapture(std::shared_ptr<media::CaptureDevice> device, int width, int height, float fps)
{
    if (GetMediaAuthorizationStatus(1) == 2)  // video refused; undecided does not stop the set-up
        return false;
    captureDevice = std::move(device);
    if (!captureDevice)
        return false;
    captureSession = std::make_unique<media::CaptureSession>();
    if (captureDevice->lockForConfiguration())
    {
        media::FrameRateRange range;
        if (pickFrameRateRange(fps, &range))
        {
            captureDevice->activeVideoMinFrameDuration = range.minFrameDuration;
            captureDevice->activeVideoMaxFrameDuration = range.maxFrameDuration;
        }
        else
        {
            int rate = int(fps);
            captureSession->outputMinFrameDuration = rate > 0 ? 1.0 / rate : 0;
        }
        captureDevice->unlockForConfiguration();
    }
    captureInput = captureSession->addInput(captureDevice);
    captureSession->addOutput([this](std::shared_ptr<const media::ImageBuffer> frame) { captureOutput(std::move(frame)); });
    captureOutputAdded = true;
    captureSession->setSessionPreset(pickPresetFromWidth(width, height));
    InitVideoSampling(&_cmVideoSampling);
    _width = _height = 0;
    return true;
}

std::string CameraCaptureController::pickPresetFromWidth(int width, int /*height*/)
{
    const char* chosen = nullptr;
    int bestWidth = -10000;
    for (const PresetCandidate& candidate : kPresetCandidates)
        if (std::abs(width - candidate.width) < std::abs(width - bestWidth) &&
            captureSession->canSetSessionPreset(candidate.preset))
        {
            chosen = candidate.preset;
            bestWidth = candidate.width;
        }
    if (!chosen)
    {
        LogError("Cannot pick capture preset");
        return media::kPresetHigh;
    }
    return chosen;
}

bool CameraCaptureController::pickFrameRateRange(float fps, media::FrameRateRange* range)
{
    if (!captureDevice->activeFormat)
        return false;
    const std::vector<media::FrameRateRange>& ranges = captureDevice->activeFormat->frameRateRanges;
    if (ranges.empty())
    {
        LogError("Cannot pick frame rate range");
        return false;
    }
    float bestDistance = INFINITY;
    for (const media::FrameRateRange& candidate : ranges)
    {
        float clamped = fps > candidate.maxFrameRate ? candidate.maxFrameRate
                        : fps > candidate.minFrameRate ? fps
                                                       : candidate.minFrameRate;
        float distance = std::fabs(fps - clamped);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            *range = candidate;
        }
    }
    return true;
}

void CameraCaptureController::start() { captureSession->startRunning(); }
void CameraCaptureController::pause() { captureSession->stopRunning(); }

void CameraCaptureController::stop()
{
    captureSession->stopRunning();
    captureSession->removeInput();
    captureSession->removeOutput();
    captureSession.reset();
    captureDevice.reset();
    captureInput = captureOutputAdded = false;
    ReleaseVideoSampling(&_cmVideoSampling);
}

void CameraCaptureController::captureOutput(std::shared_ptr<const media::ImageBuffer> frame)
{
    intptr_t texture = SampleCameraFrame(&_cmVideoSampling, std::move(frame), &_width, &_height);
    if (gCapturedFrame)
        gCapturedFrame(texture, _userData);
}

void KyvexEnumVideoCaptureDevices(void* userData, void (*callback)(void*, const char*, int))
{
    for (const std::shared_ptr<media::CaptureDevice>& device : media::VideoCaptureDevices())
        callback(userData, device->localizedName().c_str(), device->isFront() ? 1 : 0);
}

CameraCaptureController* KyvexInitCameraCapture(int deviceIndex, int width, int height, int fps, void* userData)
{
    const auto& devices = media::VideoCaptureDevices();
    auto controller = std::make_unique<CameraCaptureController>();
    std::shared_ptr<media::CaptureDevice> device =
        deviceIndex >= 0 && size_t(deviceIndex) < devices.size() ? devices[deviceIndex] : nullptr;
    if (!controller->initCapture(device, width, height, float(fps)))
        return nullptr;
    controller->_userData = userData;
    return controller.release();
}

void KyvexStartCameraCapture(CameraCaptureController* controller) { controller->start(); }
void KyvexPauseCameraCapture(CameraCaptureController* controller) { controller->pause(); }

void KyvexStopCameraCapture(CameraCaptureController* controller)
{
    controller->stop();
    delete controller;
}

void KyvexCameraCaptureExtents(CameraCaptureController* controller, int* width, int* height)
{
    *width = int(controller->_width);
    *height = int(controller->_height);
}

void KyvexCameraCaptureReadToMemory(CameraCaptureController* controller, void* destination, int width, int height)
{
    const media::ImageBuffer* frame = controller->_cmVideoSampling.cvImageBuffer.get();
    if (!frame)
        return;
    if (uint64_t(width) != controller->_width || uint64_t(height) != controller->_height)
    {
        // A caller's programming error: reported with the failed condition,
        // and the destination is left alone rather than overrun.
        LogError("w == controller->_width && h == controller->_height");
        return;
    }
    // A copy first: the phone's buffer is only readable while locked.
    std::vector<uint8_t> copy(frame->bytes.begin(), frame->bytes.begin() + frame->rowBytes * frame->height);
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t outRow = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(out + outRow * y, copy.data() + frame->rowBytes * (height - 1 - y), outRow);
}

int CaptureVideoRotationDeg(bool front, int contentOrientation)
{
    switch (contentOrientation)
    {
        case 1: return 90;
        case 2: return 270;
        case 3: return front ? 180 : 0;
        case 4: return front ? 0 : 180;
    }
    LogError("false && \"bad orientation returned from KyvexCurrentOrientation()\"");
    return -1;
}

int KyvexCameraCaptureVideoRotationDeg(CameraCaptureController* controller)
{
    return CaptureVideoRotationDeg(controller->captureDevice && controller->captureDevice->isFront(),
                                   gContentOrientation());
}

bool KyvexCameraCaptureVerticallyMirrored(CameraCaptureController* controller)
{
    CacheTexture* texture = controller->_cmVideoSampling.cvTextureCacheTexture;
    return texture && IsCacheTextureFlipped(texture);
}

void InstallCameraCapture()
{
    CameraCaptureHooks hooks;
    hooks.enumerateDevices = KyvexEnumVideoCaptureDevices;
    hooks.create = KyvexInitCameraCapture;
    hooks.start = KyvexStartCameraCapture;
    hooks.pause = KyvexPauseCameraCapture;
    hooks.stop = KyvexStopCameraCapture;
    hooks.frameSize = KyvexCameraCaptureExtents;
    hooks.readToMemory = KyvexCameraCaptureReadToMemory;
    hooks.videoRotationDeg = KyvexCameraCaptureVideoRotationDeg;
    hooks.isVerticallyMirrored = KyvexCameraCaptureVerticallyMirrored;
    hooks.hostRenderingAPI = KyvexSelectedRenderingAPI;
    SetCameraCaptureHooks(hooks);
    SetCapturedFrameCallback(WebCamTexture::OnCapturedFrame);
}
