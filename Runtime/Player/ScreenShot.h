#pragma once
// Screen shots: a request names a PNG file and a super-size factor; the next
// present of a surface that allows read-back captures the frame (n < 2: one
// read-back of the screen; n >= 2: the frame rendered again n x n times with
// each camera's projection shifted by a sub-pixel, tile pixels interleaved
// into an image n times the screen's size) and hands the image to the store
// thread, which writes the PNG while the next frames go on.
//
// What the capture needs of the device, the screen, cameras, textures and
// the render hooks comes through ScreenShotServices, filled by their owners;
// a missing read-back counts as a failed capture.
//
// Threading: requests and captures on the main thread; encoding and writing
// on the store thread, one store at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4.h"

class ScreenShotServices
{
public:
    virtual ~ScreenShotServices() = default;
    // Reads a rectangle of the frame about to be presented as RGBA32, bottom row first.
    virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) = 0;
    virtual int ScreenWidth() = 0;   // pixels
    virtual int ScreenHeight() = 0;  // pixels

    // Cameras by instance ID; an operation on a camera that no longer exists answers false.
    virtual std::vector<int> OnScreenCameras() { return {}; }
    virtual bool GetCameraViewport(int camera, float rect[4]) { return false; }
    virtual bool SetCameraViewport(int camera, const float rect[4]) { return false; }
    virtual bool ResetCameraProjection(int camera) { return false; }
    virtual bool GetCameraPixelSize(int camera, float& width, float& height) { return false; }
    virtual bool GetCameraProjection(int camera, Matrix4x4f& projection, bool& orthographic) { return false; }
    virtual bool SetCameraProjection(int camera, const Matrix4x4f& projection) { return false; }

    // Loaded textures by instance ID.
    virtual std::vector<int> LoadedTextures() { return {}; }
    // The texture's mip bias and whether it is a two-dimensional texture with mip maps.
    virtual bool GetTextureMipBias(int texture, float& bias, bool& mipMapped2D) { return false; }
    virtual bool SetTextureMipBias(int texture, float bias) { return false; }
    virtual void ApplyTextureSettings(int texture) {}
    virtual void GetAnisoLimits(int& minimum, int& maximum) { minimum = 1, maximum = 16; }
    virtual void SetAnisoLimits(int minimum, int maximum) {}

    // Renders the frame again: canvases, cameras, immediate-mode GUI, overlays.
    virtual void RenderFrame() {}
};
void SetScreenShotServices(ScreenShotServices* services);

// Requests a capture at the next present; superSize below 2 captures the screen's size.
void RequestScreenshot(const std::string& path, int superSize);
bool IsScreenshotRequested();
// Consumes the request (whatever the outcome); nothing without one.
void CaptureRequestedScreenshot();

// The largest side a super-size image may have, in pixels.
constexpr int kMaxScreenShotSide = 16384;
