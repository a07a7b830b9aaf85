#pragma once
// The host's camera capture, as the camera textures reach it: a table of
// plain functions the host shell fills when it installs the engine's modules
// (the video library never links the host shell). The host hands each
// captured frame to WebCamTexture::OnCapturedFrame with the frame's native
// texture and the user data given at creation (the texture's capture
// record), on the main thread between frames.
//
// An empty slot answers its neutral value: no device, no controller, a frame
// of 0 x 0, nothing read, rotation 0, not mirrored, rendering API 0.
//
// Threading: main thread only. Ownership: a controller belongs to whoever
// created it until `stop` releases it.

// The host's capture object; only the host knows its inside.
class CameraCaptureController;

struct CameraCaptureHooks
{
    // Calls `device` for every video capture device in the system's order
    // with its UTF-8 localized name and whether it faces the user (0 or 1).
    void (*enumerateDevices)(void* userData, void (*device)(void* userData, const char* name, int isFrontFacing)) =
        nullptr;
    // A controller of the device (its index in that order) using the capture
    // preset nearest the width and the frame-rate range nearest `fps`; null
    // when the device or its input cannot be set up.
    CameraCaptureController* (*create)(int deviceIndex, int width, int height, int fps, void* userData) = nullptr;
    void (*start)(CameraCaptureController* controller) = nullptr;
    // The capture stops running; the controller stays usable.
    void (*pause)(CameraCaptureController* controller) = nullptr;
    // Stops and tears down the capture and releases the controller.
    void (*stop)(CameraCaptureController* controller) = nullptr;
    // Pixels of the latest frame; 0 x 0 before the first.
    void (*frameSize)(CameraCaptureController* controller, int* width, int* height) = nullptr;
    // Copies the latest frame (BGRA) bottom row first, width * 4 bytes a row;
    // width and height must be the latest frame's.
    void (*readToMemory)(CameraCaptureController* controller, void* destination, int width, int height) = nullptr;
    // Degrees the picture is turned by the device's orientation (0, 90, 180, 270).
    int (*videoRotationDeg)(CameraCaptureController* controller) = nullptr;
    // Whether the latest frame's native texture is upside down.
    bool (*isVerticallyMirrored)(CameraCaptureController* controller) = nullptr;
    // 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal; 0 before the host has chosen.
    int (*hostRenderingAPI)() = nullptr;
};

void SetCameraCaptureHooks(const CameraCaptureHooks& hooks);
const CameraCaptureHooks& GetCameraCaptureHooks();

// The rendering API the host renders with (the hook's answer, 0 without it).
int GetHostRenderingAPI();
constexpr int kHostRenderingMetal = 4;
