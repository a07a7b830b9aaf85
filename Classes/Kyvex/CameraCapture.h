#pragma once
// Camera capture for the engine's webcam textures: a controller per opened
// camera runs a capture session of the media kit, receives its BGRA frames
// on the main thread, wraps each as a texture through a texture cache (the
// video sampling record, shared with the video player) and hands the texture
// to the webcam texture's frame callback. The plain entry functions are what
// the engine's camera textures call, through the capture hooks
// InstallCameraCapture gives them; a controller travels as an opaque handle.
//
// Threading: main thread only. Ownership: KyvexInitCameraCapture returns a
// controller owned by the caller; KyvexStopCameraCapture deletes it.
#include <cstdint>
#include <memory>
#include <string>

#include "Kits/Media/Capture.h"

class TextureCache;
class CacheTexture;

// The last sampled frame of a capture or a video: its pixels (kept), the
// cache texture made from them and the cache.
struct VideoSampling
{
    TextureCache* cvTextureCache = nullptr;
    CacheTexture* cvTextureCacheTexture = nullptr;
    std::shared_ptr<const media::ImageBuffer> cvImageBuffer;  // null after a frame decoded in place
    media::ImageBuffer decodingFrame;  // where frames are decoded in place; see DecodingFrame
};
void InitVideoSampling(VideoSampling* sampling);
void ReleaseVideoSampling(VideoSampling* sampling);
// Keeps the frame, makes its cache texture and answers its handle (0 when
// the cache makes none); width and height receive the frame's size.
intptr_t SampleVideoFrame(VideoSampling* sampling, std::shared_ptr<const media::ImageBuffer> frame,
                          uint64_t* width, uint64_t* height);
// The same for a camera frame (rows top first, as the camera gives them):
// its texture holds the rows bottom first, as every texture of the engine
// does (row 0 the picture's bottom), so that a material or a blit sampling
// it shows the picture upright; the frame kept for pixel reads stays as
// given.
intptr_t SampleCameraFrame(VideoSampling* sampling, std::shared_ptr<const media::ImageBuffer> frame,
                           uint64_t* width, uint64_t* height);
// The record's own frame buffer, for a reader to decode the next frame into
// in place of handing out a copy; SampleDecodedFrame then makes it the
// texture. Null without a cache or when its textures hold no CPU pixels
// (OpenGL ES), where frames go through SampleVideoFrame.
media::ImageBuffer* DecodingFrame(VideoSampling* sampling);
// Makes the frame in DecodingFrame the record's texture, as SampleVideoFrame
// does, but without a copy where it can: when only the record holds its last
// texture and the size is the same, the texture and the buffer trade pixel
// storage (the handle stays; the buffer receives the old pixels to decode
// over). Otherwise a new texture is made from the pixels.
intptr_t SampleDecodedFrame(VideoSampling* sampling, uint64_t* width, uint64_t* height);
intptr_t LastSampledTexture(const VideoSampling* sampling);

// The webcam texture's frame callback (texture handle, its capture record).
typedef void (*CapturedFrameCallback)(intptr_t texture, void* userData);
void SetCapturedFrameCallback(CapturedFrameCallback callback);
// Where the engine view's content orientation (1..4) is read from; the
// application controller installs its own. Portrait until then.
void SetCaptureContentOrientationSource(int (*source)());

class CameraCaptureController
{
public:
    ~CameraCaptureController();
    bool initCapture(std::shared_ptr<media::CaptureDevice> device, int width, int height, float fps);
    // The height is not used: presets are picked by width.
    std::string pickPresetFromWidth(int width, int height);
    // A range of the active format, or false (logged when it has no ranges).
    bool pickFrameRateRange(float fps, media::FrameRateRange* range);
    void start();
    void pause();
    void stop();
    void captureOutput(std::shared_ptr<const media::ImageBuffer> frame);

    std::shared_ptr<media::CaptureDevice> captureDevice;
    std::unique_ptr<media::CaptureSession> captureSession;
    bool captureInput = false, captureOutputAdded = false;
    VideoSampling _cmVideoSampling;
    void* _userData = nullptr;
    uint64_t _width = 0, _height = 0;  // pixels of the last frame; 0 before the first
};

// For every capture device in the system's order: (user data, name, front).
void KyvexEnumVideoCaptureDevices(void* userData, void (*callback)(void* userData, const char* name, int isFront));
CameraCaptureController* KyvexInitCameraCapture(int deviceIndex, int width, int height, int fps, void* userData);
void KyvexStartCameraCapture(CameraCaptureController* controller);
void KyvexPauseCameraCapture(CameraCaptureController* controller);
void KyvexStopCameraCapture(CameraCaptureController* controller);
void KyvexCameraCaptureExtents(CameraCaptureController* controller, int* width, int* height);
// Writes the last frame bottom row first, width * 4 bytes a row. Nothing
// before the first frame; a size other than the last frame's is refused
// with a logged error.
void KyvexCameraCaptureReadToMemory(CameraCaptureController* controller, void* destination, int width, int height);
int KyvexCameraCaptureVideoRotationDeg(CameraCaptureController* controller);
int CaptureVideoRotationDeg(bool front, int contentOrientation);  // -1 for a bad orientation (logged)
bool KyvexCameraCaptureVerticallyMirrored(CameraCaptureController* controller);

// Gives the engine's camera textures these entry functions (its capture
// hooks, with the selected rendering API) and makes their frame callback
// the one frames go to.
void InstallCameraCapture();
