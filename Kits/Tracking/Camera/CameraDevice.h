#pragma once
// The device camera as the kit offers it: frames from a FrameSource, paced
// in real time or one frame per update, with fixed intrinsics (see
// CameraIntrinsics::ForFrameSize) and copies of the latest frame for callers
// that enabled a frame format. When the source ends, the camera holds its
// last frame and goes on offering it at the same pace, as a camera held
// still would: what was in view stays in view.
//
// One camera exists while an ARCamera runs; Instance() is null before that.
// Thread rule: main thread only; images it hands out are copies the caller
// owns and may read on any thread.

#include <functional>
#include <memory>

#include "Kits/Tracking/Camera/FrameSource.h"
#include "Kits/Tracking/TrackingTypes.h"

namespace tracking
{
enum class FramePacing
{
    kRealTime,    // a frame is shown when its time has come (frames are skipped when updates lag)
    kOnePerTick,  // each update takes the next frame: deterministic, for tests and recordings
};

class CameraDevice
{
public:
    using Clock = std::function<double()>;  // seconds, monotonic

    CameraDevice(std::unique_ptr<FrameSource> source, FramePacing pacing, Clock clock);
    ~CameraDevice();

    static CameraDevice* Instance();

    // Our sources have no torch: always false. Result ignored by callers.
    // The mode asked for last is kept (false at first), though nothing lights.
    bool SetFlashTorchMode(bool on);
    bool GetFlashTorchMode() const { return m_TorchOn; }
    // Every known focus mode is accepted (fixed focus); unknown modes fail.
    // The mode accepted last is kept (kFocusModeNormal at first).
    bool SetFocusMode(int mode);
    int GetFocusMode() const { return m_FocusMode; }
    // Only kPixelFormatRGB888 can be enabled; disabling always succeeds.
    bool SetFrameFormat(int format, bool enabled);
    bool IsFrameFormatEnabled(int format) const;

    // A copy of the latest frame in that format, or null when the format is
    // not enabled or no frame has arrived yet.
    std::unique_ptr<Image> GetCameraImage(int format) const;

    // Of the latest frame; zero-sized before the first one.
    CameraIntrinsics GetIntrinsics() const { return m_Intrinsics; }
    // The source has no more frames (the last one, if any, is held).
    bool HasEnded() const { return m_Ended; }
    // Frames read from the source since the camera started (a held frame
    // offered again does not count: its picture did not change).
    long long GetFrameCount() const { return m_FramesRead; }

    // Kit-internal, from ARCamera::Update: reads the frame that is due, if
    // any; true when a frame is due to be tracked: a new one, or the held
    // last frame once the source has ended.
    bool AdvanceFrame();
    const Image& CurrentFrame() const { return m_Frame; }

private:
    bool ReadOne();
    bool HoldsLastFrame() const;

    std::unique_ptr<FrameSource> m_Source;
    FramePacing m_Pacing;
    Clock m_Clock;
    Image m_Frame;
    Image m_Incoming;  // the frame read before the latest: storage for the next one
    CameraIntrinsics m_Intrinsics;
    bool m_Ended = false;
    bool m_RgbEnabled = false;
    bool m_TorchOn = false;
    int m_FocusMode = kFocusModeNormal;
    bool m_Started = false;
    double m_StartTime = 0;     // seconds, clock time of the first frame
    long long m_FramesRead = 0;
    long long m_FramesDue = 0;  // real-time pacing: frames due at the last update
};
}  // namespace tracking
