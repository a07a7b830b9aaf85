/*
 * Turns a repeating timer on the main run loop into a stream of BGRA frames. At each tick the
 * session looks up its preset's size, asks its device for a frame of that size and passes it to
 * the output handler. The device counts its frames, and that count both picks the folder's image
 * and colours the pattern. Input, output and preset are read afresh at each tick, so they may
 * change while running, but the timer's interval is fixed when running starts.
 */
#include "Kits/Media/Capture.h"

#include <cstdio>
#include <cstring>

#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/Media/ImageFolder.h"

namespace media
{
const char* const kPreset352x288 = "AVCaptureSessionPreset352x288";
const char* const kPreset640x480 = "AVCaptureSessionPreset640x480";
const char* const kPreset1280x720 = "AVCaptureSessionPreset1280x720";
const char* const kPreset1920x1080 = "AVCaptureSessionPreset1920x1080";
const char* const kPresetHigh = "AVCaptureSessionPresetHigh";

namespace
{
struct PresetInfo
{
    const char* name;
    int width, height;
};
// Feeds both PresetSize and the presets a new device accepts, so a row added here takes effect in
// both.
const PresetInfo kPresets[] = {
    {kPreset352x288, 352, 288},   {kPreset640x480, 640, 480},
    {kPreset1280x720, 1280, 720}, {kPreset1920x1080, 1920, 1080},
    {kPresetHigh, 1280, 720},
};
}  // namespace

void PresetSize(const std::string& preset, int* width, int* height)
{
    *width = *height = 0;
    for (const PresetInfo& info : kPresets)
        if (preset == info.name)
        {
            *width = info.width;
            *height = info.height;
        }
}

FrameRateRange MakeFrameRateRange(float minRate, float maxRate)
{
    // The durations swap ends: rates 2 and 30 give a minimum of 1/30 s and a maximum of 0.5 s.
    // Both rates must be above zero for finite durations.
    return {minRate, maxRate, 1.0 / maxRate, 1.0 / minRate};
}

CaptureDevice::CaptureDevice(std::string name, bool front) : m_Name(std::move(name)), m_Front(front)
{
    for (const PresetInfo& info : kPresets)
        acceptedPresets.insert(info.name);
    activeFormat = std::make_shared<CaptureFormat>();
    activeFormat->frameRateRanges.push_back(MakeFrameRateRange(2, 30));
}

bool CaptureDevice::lockForConfiguration()
{
    // A plain flag, not a mutex: a second call returns false instead of waiting.
    if (m_Locked)
        return false;
    m_Locked = true;
    return true;
}

void CaptureDevice::unlockForConfiguration() { m_Locked = false; }

bool CaptureDevice::setImageFolder(const std::string& folder)
{
    if (folder.empty())
    {
        m_ImageFolder.reset();
        return true;
    }
    std::shared_ptr<ImageFolder> images = ImageFolder::Open(folder);
    if (!images)
    {
        std::fprintf(stderr, "Camera '%s': folder '%s' is missing or holds no images\n", m_Name.c_str(), folder.c_str());
        return false;
    }
    // The frame count is not reset: after 7 frames, a folder of 3 images starts with index 7 % 3 =
    // 1, its second image.
    m_ImageFolder = std::move(images);
    return true;
}

std::shared_ptr<const ImageBuffer> CaptureDevice::CaptureFrame(int width, int height)
{
    std::shared_ptr<const ImageBuffer> frame;
    if (m_ImageFolder)
    {
        frame = m_ImageFolder->frame(m_FrameCount, width, height, rowPadding);
        if (!frame)
            std::fprintf(stderr, "Camera '%s': image '%s' cannot be read\n", m_Name.c_str(),
                         m_ImageFolder->file(m_FrameCount).c_str());
    }
    if (!frame)
        frame = PatternFrame(width, height);
    // Counted only after the frame is made, so the first frame is number 0 and the message above
    // names the file that failed.
    ++m_FrameCount;
    return frame;
}

std::shared_ptr<const ImageBuffer> CaptureDevice::PatternFrame(int width, int height) const
{
    auto frame = std::make_shared<ImageBuffer>();
    frame->width = width;
    frame->height = height;
    // With width 640 and padding 16 a row takes 640 * 4 + 16 = 2576 bytes; the padding stays zero.
    frame->rowBytes = size_t(width) * 4 + rowPadding;
    frame->bytes.assign(frame->rowBytes * height, 0);
    // Each pixel tells where and when it was made: its column in blue, the
    // device's frame number in green and its row from the top in red (each
    // modulo 256), so that row order, columns and frame order can be checked.
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = frame->bytes.data() + frame->rowBytes * y;
        for (int x = 0; x < width; ++x)
        {
            row[x * 4 + 0] = uint8_t(x & 0xff);
            row[x * 4 + 1] = uint8_t(m_FrameCount & 0xff);
            row[x * 4 + 2] = uint8_t(y & 0xff);
            row[x * 4 + 3] = 0xff;
        }
    }
    return frame;
}

std::vector<std::shared_ptr<CaptureDevice>>& VideoCaptureDevices()
{
    static std::vector<std::shared_ptr<CaptureDevice>> devices = {
        std::make_shared<CaptureDevice>("Back Camera", false),
        std::make_shared<CaptureDevice>("Front Camera", true),
    };
    return devices;
}

bool CaptureSession::addInput(std::shared_ptr<CaptureDevice> device)
{
    // A session holds one input; another is refused until removeInput.
    if (!device || m_Device)
        return false;
    m_Device = std::move(device);
    return true;
}

void CaptureSession::removeInput() { m_Device.reset(); }
void CaptureSession::addOutput(FrameHandler handler) { m_Output = std::move(handler); }
void CaptureSession::removeOutput() { m_Output = nullptr; }

bool CaptureSession::canSetSessionPreset(const std::string& preset) const
{
    // Without an input no preset is accepted, so setSessionPreset has no effect before addInput.
    return m_Device && m_Device->acceptedPresets.count(preset) != 0;
}

void CaptureSession::setSessionPreset(const std::string& preset)
{
    if (canSetSessionPreset(preset))
        m_Preset = preset;
}

void CaptureSession::startRunning()
{
    if (m_Running)
        return;
    m_Running = true;
    // The first positive value wins: 0.1 on the device and 0.05 on the output give 0.1 s.
    double interval = m_Device && m_Device->activeVideoMinFrameDuration > 0 ? m_Device->activeVideoMinFrameDuration
                      : outputMinFrameDuration > 0                          ? outputMinFrameDuration
                                                                            : 1.0 / 30;
    // The callback holds a bare this, which relies on the destructor's stopRunning to cancel the
    // timer.
    m_Timer = hostos::RunLoop::main().addTimer(interval, true, [this] { DeliverFrame(); });
}

void CaptureSession::stopRunning()
{
    m_Running = false;
    if (m_Timer)
        hostos::RunLoop::main().cancel(m_Timer);
    m_Timer = 0;
}

bool CaptureSession::DeliverFrame()
{
    // A tick that stops here leaves the device's frame number unchanged.
    if (!m_Running || !m_Device || !m_Output)
        return false;
    int width, height;
    PresetSize(m_Preset, &width, &height);
    m_Output(m_Device->CaptureFrame(width, height));
    return true;
}
}  // namespace media
