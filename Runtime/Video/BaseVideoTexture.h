#pragma once
// BaseVideoTexture: the abstract base of textures whose pixels come from a
// live source instead of an asset (here only the camera texture). Every live
// video texture is in one process-wide list, in creation order, which the
// broadcasts below walk: the audio module's interface drives them once a
// frame (UpdateVideoTextures), when the application quits (Stop) and before
// a scene load destroys the old scene (Pause).
//
// The base keeps an optional CPU copy of the latest frame (pixelBuffer,
// frameWidth x frameHeight 32-bit pixels in GetVideoFormat) for subclasses
// that fill it themselves: InitVideoMemory makes it and the device texture,
// UploadTextureData sends it to the device. The size reads 16 x 16 until a
// frame gives it one. Video textures have no stored form of their own and
// are made at run time only.
//
// Threading: main thread only. Ownership: the texture owns its pixel buffer
// and its device texture.
#include <cstdint>

#include "Runtime/Objects/ListNode.h"
#include "Runtime/Shaders/Textures/Texture.h"

class BaseVideoTexture : public Texture
{
public:
    static constexpr int kClassID = 237;
    static constexpr int kInitialFrameSize = 16;  // pixels a side before the first frame

    BaseVideoTexture(MemLabelIdentifier label, int mode);
    ~BaseVideoTexture() override;
    int GetClassID() const override { return kClassID; }

    // Deletes the device texture and leaves the list.
    void CleanupBeforeDestroy() override;
    // Bytes of a frame: frameWidth x frameHeight x 4.
    unsigned GetMemoryUsage() const override;

    int GetDimension() const override { return kTexDim2D; }
    // The pixel buffer (in GetVideoFormat) blitted into `dest`; false without one.
    bool ExtractImage(ImageRef& dest, int image = 0) const override;
    int GetDataWidth() const override { return m_FrameWidth; }
    int GetDataHeight() const override { return m_FrameHeight; }
    // A video texture is refreshed by its source, never reloaded.
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // For subclasses that fill the pixel buffer: stores the size and, while
    // the texture keeps a buffer, allocates it, uploads it as the texture's
    // one level, enters the texture under its ID in the texture-ID map and
    // sets its sampling (bilinear, clamped, no mipmaps). Warns when the size
    // is not a power of two and the device cannot sample such textures.
    virtual void InitVideoMemory(int width, int height);
    // Frees the buffer InitVideoMemory made.
    virtual void ReleaseVideoMemory();
    // The latest frame's pixels, or null.
    virtual uint32_t* GetImageBuffer();
    // Sends the buffer over level 0 and marks the frame updated; without a
    // buffer the frame counts as updated only when the texture keeps none.
    virtual void UploadTextureData();
    // Fetches a new frame (UpdateVideoTextures calls it while playing).
    virtual void Update() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    // Two reserved notifications, empty in every texture here.
    virtual void VideoEventA() {}
    virtual void VideoEventB() {}
    // Degrees the picture is turned; 0 here.
    virtual int GetVideoRotationAngle() { return 0; }
    virtual bool IsVideoVerticallyMirrored() { return false; }
    // TextureFormat of the pixel buffer: 5 (ARGB32) here.
    virtual int GetVideoFormat() const;

    bool DidUpdateThisFrame() const { return m_DidUpdateThisFrame; }
    bool KeepsPixelBuffer() const { return m_KeepsPixelBuffer; }

    // Broadcasts over every live video texture, in creation order.
    // Each frame: the updated flag cleared, then playing ones fetch a frame.
    static void UpdateVideoTextures();
    // Application quit: stop, then the (empty) unload and upload.
    static void StopVideoTextures();
    // Before a scene load destroys the old scene.
    static void PauseVideoTextures();
    static void VideoTexturesEventA();
    static void VideoTexturesEventB();

    static void RegisterClass();

protected:
    // Frees the pixel buffer (null afterwards).
    void FreePixelBuffer();
    // A zeroed buffer of width x height 32-bit pixels (none for an empty
    // size); the old one is freed.
    void AllocatePixelBuffer(int width, int height);

    uint32_t* m_PixelBuffer = nullptr;          // CPU copy of the latest frame, owned
    int m_FrameWidth = kInitialFrameSize;       // pixels
    int m_FrameHeight = kInitialFrameSize;      // pixels
    bool m_IsPlaying = false;
    bool m_DidUpdateThisFrame = false;          // a new frame became visible this frame
    bool m_KeepsPixelBuffer = true;             // cleared by sources that keep their own frames

private:
    ListNode<BaseVideoTexture> m_ListNode;
};
