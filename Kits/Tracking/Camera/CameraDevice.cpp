/*
 * Feeds camera frames to the tracker at a chosen pace. AdvanceFrame decides how many frames are
 * due and pulls them through ReadOne, which reads into a spare image, checks it and swaps it in as
 * the latest frame. Once the source fails or runs out, m_Ended stays set and the last good frame
 * is offered again at the same pace. The constructor registers the camera as the global instance,
 * so the newest one wins.
 */
#include "Kits/Tracking/Camera/CameraDevice.h"

#include <cmath>

#include "Kits/Tracking/TrackingLog.h"

namespace tracking
{
namespace
{
CameraDevice* g_Instance = nullptr;
}

CameraDevice::CameraDevice(std::unique_ptr<FrameSource> source, FramePacing pacing, Clock clock)
    : m_Source(std::move(source)), m_Pacing(pacing), m_Clock(std::move(clock))
{
    g_Instance = this;
}

CameraDevice::~CameraDevice()
{
    // A later camera may have taken the slot; its registration must survive this one's end.
    if (g_Instance == this)
        g_Instance = nullptr;
}

CameraDevice* CameraDevice::Instance()
{
    return g_Instance;
}

bool CameraDevice::SetFlashTorchMode(bool on)
{
    m_TorchOn = on;
    return false;
}

bool CameraDevice::SetFocusMode(int mode)
{
    if (mode < kFocusModeNormal || mode > kFocusModeMacro)
        return false;
    m_FocusMode = mode;
    return true;
}

bool CameraDevice::SetFrameFormat(int format, bool enabled)
{
    // Other formats are never on, so turning one off succeeds and turning one on fails.
    if (format != kPixelFormatRGB888)
        return !enabled;
    m_RgbEnabled = enabled;
    return true;
}

bool CameraDevice::IsFrameFormatEnabled(int format) const
{
    return format == kPixelFormatRGB888 && m_RgbEnabled;
}

std::unique_ptr<Image> CameraDevice::GetCameraImage(int format) const
{
    if (!IsFrameFormatEnabled(format) || m_Frame.pixels.empty())
        return nullptr;
    return std::make_unique<Image>(m_Frame);
}

bool CameraDevice::ReadOne()
{
    // Read into the frame before the latest, whose storage is reused.
    Image& next = m_Incoming;
    if (m_Ended || !m_Source->ReadFrame(&next))
    {
        // Ending is final: the test of m_Ended above keeps the source from being asked again.
        m_Ended = true;
        return false;
    }
    if (next.format != kPixelFormatRGB888 || next.width <= 0 || next.height <= 0 ||
        next.pixels.size() != size_t(next.width) * next.height * 3)
    {
        Log(LogLevel::kError, "Camera source delivered a malformed frame; the camera holds its last frame");
        m_Ended = true;
        return false;
    }
    // Swapped only after the checks, so a malformed frame never replaces the one on offer.
    std::swap(m_Frame, m_Incoming);
    m_Intrinsics = CameraIntrinsics::ForFrameSize(m_Frame.width, m_Frame.height);
    ++m_FramesRead;
    return true;
}

bool CameraDevice::AdvanceFrame()
{
    if (m_Pacing == FramePacing::kOnePerTick)
        return ReadOne() || HoldsLastFrame();

    double now = m_Clock();
    // Time counts from the first update, not from construction. At 30 fps the first update has 1
    // frame due, and one 0.5 s later has floor(15) + 1 = 16.
    if (!m_Started)
    {
        m_Started = true;
        m_StartTime = now;
    }
    // Frame k is due at start + k / fps; take the latest due frame.
    long long due = static_cast<long long>(std::floor((now - m_StartTime) * m_Source->GetFramesPerSecond())) + 1;
    bool arrived = false;
    while (m_FramesRead < due && ReadOne())
        arrived = true;
    // An update within the same frame period finds due unchanged and does not offer the held frame
    // twice.
    const bool heldFrameDue = HoldsLastFrame() && due > m_FramesDue;
    m_FramesDue = due;
    return arrived || heldFrameDue;
}

bool CameraDevice::HoldsLastFrame() const
{
    return m_Ended && !m_Frame.pixels.empty();
}
}  // namespace tracking
