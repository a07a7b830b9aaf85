/*
 * Captures one requested frame at a time on the main thread and leaves PNG encoding to a
 * background thread. RequestScreenshot records a path and factor in file-level state;
 * CaptureRequestedScreenshot consumes them, choosing a single read-back or the tiled super-size
 * route. The finished image moves into a heap-allocated job that StoreEntry owns from then on, so
 * the threads share no pixels.
 */
#include "Runtime/Player/ScreenShot.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/ScreenShotStore.h"
#include "Runtime/Image/ImagePNG.h"

namespace {
ScreenShotServices* g_Services = nullptr;
std::unique_ptr<std::string> g_Path;
int g_SuperSize = 0;

struct StoreJob
{
    std::string path;
    std::unique_ptr<Image> image;
};

// Takes ownership of the job first, so the path and image are freed when the entry returns. A
// failed write can only be logged here.
void* StoreEntry(void* data)
{
    std::unique_ptr<StoreJob> job(static_cast<StoreJob*>(data));
    Image& image = *job->image;
    image.ConvertInPlace(image.GetWidth(), image.GetHeight(), kTexFormatRGB24, kImageBlitCopy);
    if (!SaveImageToPNGFile(image, job->path))
        LogMessage("Failed to store screen shot", 0, "", 0, kLogModeError, 0);
    return nullptr;
}

struct SavedCamera
{
    int id;
    float viewport[4];
};

struct SavedTexture
{
    int id;
    float mipBias;
};

// Shifts every camera's projection by the tile's sub-pixel offset.
void OffsetCameras(ScreenShotServices& s, const std::vector<SavedCamera>& cameras, int n, int j, int k)
{
    for (const SavedCamera& camera : cameras)
    {
        Matrix4x4f p;
        bool orthographic = false;
        float width = 0, height = 0;
        // Resetting first makes each tile start from the unshifted projection; otherwise the
        // offsets would add up from tile to tile.
        if (!s.ResetCameraProjection(camera.id) || !s.GetCameraPixelSize(camera.id, width, height) ||
            !s.GetCameraProjection(camera.id, p, orthographic))
            continue;
        // Clip space is 2 units wide, so one pixel is 2 / width. For n = 2 and width 100, k = 0
        // gives -0.5 / 50 = -0.01, half a pixel, and k = 1 gives 0.
        const float gx = (float(k) / n - 0.5f) / (0.5f * width);
        const float gy = (float(j) / n - 0.5f) / (0.5f * height);
        if (orthographic)
        {
            p.Get(0, 3) -= gx;
            p.Get(1, 3) -= gy;
        }
        else
        {
            // With w = -z, the perspective division turns this addition to the z column into -gx,
            // the same shift the orthographic branch subtracts directly.
            p.Get(0, 2) += gx;
            p.Get(1, 2) += gy;
        }
        s.SetCameraProjection(camera.id, p);
    }
}

std::unique_ptr<Image> CaptureSuperSize(ScreenShotServices& s, int w, int h, int n)
{
    // Multiplying in 64 bits keeps the check from overflowing and bounds the int products below. A
    // 1920 pixel wide screen passes with n = 8 (15360) and is refused with n = 9 (17280).
    if (int64_t(w) * n > kMaxScreenShotSide || int64_t(h) * n > kMaxScreenShotSide)
    {
        LogMessage(FormatString("Screen shot super size %d is too large for a %dx%d screen", n, w, h).c_str(), 0, "", 0,
                   kLogModeError, 0);
        return nullptr;
    }
    auto result = std::make_unique<Image>(w * n, h * n, kTexFormatRGBA32);
    Image scratch(w, h, kTexFormatRGBA32);

    std::vector<SavedCamera> cameras;
    for (int id : s.OnScreenCameras())
    {
        SavedCamera camera{id, {}};
        if (s.GetCameraViewport(id, camera.viewport))
            cameras.push_back(camera);
    }
    int anisoMin = 1, anisoMax = 16;
    s.GetAnisoLimits(anisoMin, anisoMax);
    s.SetAnisoLimits(16, 16);
    std::vector<SavedTexture> textures;
    // The bias drops by 2 for n = 2 and by 3 for n = 4: log2(n) for the finer sampling, plus one
    // further mip level.
    const float lowering = 1.0f + std::log2(float(n));
    for (int id : s.LoadedTextures())
    {
        float bias = 0;
        bool mipMapped2D = false;
        if (!s.GetTextureMipBias(id, bias, mipMapped2D))
            continue;
        textures.push_back({id, bias});
        if (mipMapped2D)
            s.SetTextureMipBias(id, bias - lowering);
        s.ApplyTextureSettings(id);
    }

    bool allRead = true;
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
        {
            OffsetCameras(s, cameras, n, j, k);
            s.RenderFrame();
            // A failed read does not end the loop, so the restoring steps below still run.
            allRead &= s.CaptureScreenshot(0, 0, w, h, scratch.GetImageData());
            for (int y = 0; y < h; ++y)
            {
                const uint8_t* from = scratch.GetRowPtr(y);
                // Tile (j, k) fills every n-th row and column. With n = 2, j = 1, k = 0, source
                // pixel x = 3, y = 5 lands in column 6, row 11.
                uint8_t* to = result->GetRowPtr(y * n + j);
                for (int x = 0; x < w; ++x)
                    std::memcpy(to + size_t(x * n + k) * 4, from + size_t(x) * 4, 4);
            }
        }

    s.SetAnisoLimits(anisoMin, anisoMax);
    for (const SavedTexture& texture : textures)
        if (s.SetTextureMipBias(texture.id, texture.mipBias))
            s.ApplyTextureSettings(texture.id);
    for (const SavedCamera& camera : cameras)
        if (s.SetCameraViewport(camera.id, camera.viewport))
            s.ResetCameraProjection(camera.id);
    // A tile that could not be read would leave stale pixels in the file.
    if (!allRead)
        result.reset();
    return result;
}

std::unique_ptr<Image> Capture(ScreenShotServices& s, int n)
{
    const int w = s.ScreenWidth(), h = s.ScreenHeight();
    if (w <= 0 || h <= 0)
        return nullptr;
    if (n >= 2)
        return CaptureSuperSize(s, w, h, n);
    auto image = std::make_unique<Image>(w, h, kTexFormatRGBA32);
    if (!s.CaptureScreenshot(0, 0, w, h, image->GetImageData()))
        image.reset();
    return image;
}
}  // namespace

void SetScreenShotServices(ScreenShotServices* services) { g_Services = services; }

void RequestScreenshot(const std::string& path, int superSize)
{
    // A new request replaces one that has not been captured yet.
    g_Path = std::make_unique<std::string>(path);
    g_SuperSize = superSize;
}

bool IsScreenshotRequested() { return g_Path != nullptr; }

void CaptureRequestedScreenshot()
{
    if (!g_Path)
        return;
    std::unique_ptr<Image> image = g_Services ? Capture(*g_Services, g_SuperSize) : nullptr;
    if (image)
    {
        Thread& store = GetScreenShotStoreThread();
        // The one Thread object is reused, so the previous store is joined before the next starts;
        // this can hold up the main thread while that file is written.
        store.WaitForExit(true);
        store.Run(&StoreEntry, new StoreJob{*g_Path, std::move(image)});
    }
    else
        LogMessage("Failed to capture screen shot", 0, "", 0, kLogModeError, 0);
    g_Path.reset();
}
