#pragma once
// The camera texture: a video texture fed by one of the host's cameras
// through its capture controller (CameraCaptureHooks). Play starts the
// capture of the camera named `deviceName` at the requested size and rate;
// the host hands each frame over as a native GPU texture, which the texture
// ID then names, so materials sampling the texture show the live picture.
// Pixels are copied to memory only when asked (GetPixels), at most once a
// frame; the CPU copy is BGRA, row 0 the bottom of the picture.
//
// States: created (no capture), running (capture started and playing),
// playing without a capture (the camera is missing: Play still counts as
// playing), paused (capture kept, not playing), stopped (capture gone). A
// Play after Stop makes a new capture with the same name, size and rate.
//
// Threading: main thread only; the host's frame callback arrives there
// between frames. Ownership: the texture owns its capture record and, while
// the capture runs, the host's controller; the host keeps a pointer to the
// record as the controller's user data until the capture stops.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Video/BaseVideoTexture.h"

class CameraCaptureController;

// What the host's controller and the texture share. The host's frame
// callback writes the native texture and the two flags.
struct CaptureRecord
{
    CameraCaptureController* controller = nullptr;
    intptr_t nativeTexture = 0;  // the latest frame's
    TextureID textureID = 0;     // the texture's own ID
    // Set by a frame's arrival, cleared by the frame update and the pixel read.
    struct Flags
    {
        uint8_t newFrame = 0;    // a frame arrived since the last update
        uint8_t pixelsRead = 0;  // the latest frame is in the pixel buffer
    } flags;
};

// One of the host's cameras as listed for scripts.
struct CameraDevice
{
    std::string name;  // unique within the list
    bool isFrontFacing = false;
};

// The host's cameras in the host's order. A name met before gets " 1",
// then " 2", ... appended (cumulatively) until it is unique.
std::vector<CameraDevice> EnumerateCameraDevices();
// The index of the camera of that name (byte for byte), or of the first
// camera for an empty name; -1, logged, when there is none.
int FindCameraDeviceIndex(const std::string& name);

// The abstract camera texture: a video texture bound to a camera by name.
class BaseWebCamTexture : public BaseVideoTexture
{
public:
    using BaseVideoTexture::BaseVideoTexture;
    const std::string& GetDeviceName() const { return m_DeviceName; }
    // Takes effect at the next capture start.
    void SetDeviceName(const std::string& name) { m_DeviceName = name; }

protected:
    std::string m_DeviceName;
};

class WebCamTexture : public BaseWebCamTexture
{
public:
    static constexpr int kClassID = 158;
    static constexpr const char* kNoCameraName = "no camera available.";

    WebCamTexture(MemLabelIdentifier label, int mode);
    // Stops the capture (its record and pixel buffer go with it).
    ~WebCamTexture() override;
    int GetClassID() const override { return kClassID; }
    // The device forgets the frame's native texture, which is the host's.
    void CleanupBeforeDestroy() override;

    // Reads the latest frame into the pixel buffer unless it is there
    // already; the texture takes the frame's size.
    uint32_t* GetImageBuffer() override;
    // Takes a newly arrived frame: binds it for sampling and marks the frame updated.
    void Update() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    // The host's angle; 0 (logged) before the capture exists.
    int GetVideoRotationAngle() override;
    // The host's flag; false (logged) before the capture exists.
    bool IsVideoVerticallyMirrored() override;
    // BGRA32 (14).
    int GetVideoFormat() const override;
    bool IsCaptureStarted() const { return m_CaptureStarted; }

    // The latest frame converted to `format` into `destination` (rows of
    // GetRowBytes, bottom row first); false, logged and nothing written when
    // the capture is not running or byteLength is too small.
    bool GetPixels(int format, void* destination, size_t byteLength);
    // The device name, else the first camera's, else "no camera available.".
    std::string DefaultDeviceName() const;

    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }

    // The host's frame callback: `record` is the CaptureRecord given as the
    // controller's user data.
    static void OnCapturedFrame(intptr_t nativeTexture, void* record);

    static void RegisterClass();

private:
    // Finds the camera and creates the host's controller; a failure leaves
    // no record behind.
    void InitCapture();

    int m_RequestedWidth = 0;    // pixels; 0: the host's choice
    int m_RequestedHeight = 0;   // pixels
    float m_RequestedFPS = 0;    // frames per second
    bool m_CaptureStarted = false;
    CaptureRecord* m_Capture = nullptr;
};
