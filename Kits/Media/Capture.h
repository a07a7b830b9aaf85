#pragma once
// Capture devices and sessions of the headless device. The cameras are
// synthetic: a front and a back camera that draw a BGRA test pattern whose
// pixels encode their column (blue), their row from the top (red) and the
// device's frame number (green), each modulo 256, or play the images of a
// folder in a loop, at the size of the session's preset. What a device accepts (presets, its active format's frame-rate
// ranges) is plain data a test can set.
//
// Threading: main thread only; frames are delivered on the main run loop. Ownership: devices are shared between the
// device list and the sessions using them.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace media
{
// Session presets (the phone's names).
extern const char* const kPreset352x288;
extern const char* const kPreset640x480;
extern const char* const kPreset1280x720;
extern const char* const kPreset1920x1080;
extern const char* const kPresetHigh;  // 1280x720 here

struct FrameRateRange
{
    float minFrameRate, maxFrameRate;           // frames per second
    double minFrameDuration, maxFrameDuration;  // seconds: 1 / max rate, 1 / min rate
};
FrameRateRange MakeFrameRateRange(float minRate, float maxRate);

struct CaptureFormat
{
    std::vector<FrameRateRange> frameRateRanges;  // in the device's order
};

// One BGRA frame: rows top to bottom, rowBytes >= width * 4 (padding allowed).
struct ImageBuffer
{
    int width = 0, height = 0;  // pixels
    size_t rowBytes = 0;
    std::vector<uint8_t> bytes;  // height * rowBytes
};

class ImageFolder;

class CaptureDevice
{
public:
    CaptureDevice(std::string name, bool front);
    const std::string& localizedName() const { return m_Name; }
    bool isFront() const { return m_Front; }

    // Test-settable: presets the device's sessions accept (all by default),
    // and the active format (null: the device reports none).
    std::set<std::string> acceptedPresets;
    std::shared_ptr<CaptureFormat> activeFormat;
    size_t rowPadding = 0;  // bytes added to each row of a frame

    bool lockForConfiguration();
    void unlockForConfiguration();
    bool isLocked() const { return m_Locked; }
    double activeVideoMinFrameDuration = 0, activeVideoMaxFrameDuration = 0;  // seconds

    // The camera sees the folder's images, one a frame, in a loop; an empty
    // path goes back to the test pattern. False (logged, nothing changed)
    // when the folder holds no image.
    bool setImageFolder(const std::string& folder);

    // The next frame at the given size: the folder's next image scaled to it,
    // or the test pattern (also for an image that cannot be read, logged).
    // Every frame, pattern or image, counts one in the frame number.
    std::shared_ptr<const ImageBuffer> CaptureFrame(int width, int height);

private:
    std::shared_ptr<const ImageBuffer> PatternFrame(int width, int height) const;

    std::shared_ptr<ImageFolder> m_ImageFolder;
    std::string m_Name;
    bool m_Front;
    bool m_Locked = false;
    uint32_t m_FrameCount = 0;
};

// The system's video capture devices, in the system's order (back, then
// front, by default). Tests may replace the list.
std::vector<std::shared_ptr<CaptureDevice>>& VideoCaptureDevices();

class CaptureSession
{
public:
    typedef std::function<void(std::shared_ptr<const ImageBuffer>)> FrameHandler;

    bool addInput(std::shared_ptr<CaptureDevice> device);
    void removeInput();
    // The output: frames go to the handler while running; the minimum frame
    // duration (seconds, 0: none) is recorded.
    void addOutput(FrameHandler handler);
    void removeOutput();
    double outputMinFrameDuration = 0;

    bool canSetSessionPreset(const std::string& preset) const;
    void setSessionPreset(const std::string& preset);
    const std::string& sessionPreset() const { return m_Preset; }

    ~CaptureSession() { stopRunning(); }
    // While running, frames arrive on the main run loop at the device's
    // active minimum frame duration (else the output's, else 1/30 s).
    void startRunning();
    void stopRunning();
    bool isRunning() const { return m_Running; }

    // Captures one frame and hands it to the output when running with an
    // input and an output; the main run loop's turn in the headless device.
    bool DeliverFrame();

private:
    std::shared_ptr<CaptureDevice> m_Device;
    FrameHandler m_Output;
    std::string m_Preset = "AVCaptureSessionPresetHigh";
    bool m_Running = false;
    uint64_t m_Timer = 0;  // the main run loop's frame timer
};

// Frame size of a preset; 0x0 for an unknown one.
void PresetSize(const std::string& preset, int* width, int* height);
}  // namespace media
