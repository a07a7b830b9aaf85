/*
 * Gives live video textures their shared life: membership of one process-wide list, an optional
 * CPU frame buffer, and the buffer's path to the device. A texture joins the list on construction
 * and leaves it in CleanupBeforeDestroy; the static broadcasts walk that list and call the virtual
 * methods. A subclass that fills the buffer itself calls InitVideoMemory with the frame size,
 * writes its pixels, then calls UploadTextureData, which overwrites level 0 of the texture
 * InitVideoMemory uploaded.
 */
#include "Runtime/Video/BaseVideoTexture.h"

#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/ClassRegistration.h"

namespace
{
constexpr int kFilterBilinear = 1;
constexpr int kWrapClamp = 1;

// A function-local static is constructed on first use, so the list exists before the first texture
// links itself.
List<BaseVideoTexture>& VideoTextureList()
{
    static List<BaseVideoTexture> list;
    return list;
}

// Runs `action` on every listed texture; a texture may leave the list meanwhile.
template<class Action>
void ForEachVideoTexture(Action action)
{
    List<BaseVideoTexture>& list = VideoTextureList();
    for (ListNode<BaseVideoTexture>* node = list.front(); node && node != list.end();)
    {
        // The successor is read before the action runs, because the visited texture may unlink its
        // own node.
        ListNode<BaseVideoTexture>* next = node->GetNext();
        action(*node->GetData());
        node = next;
    }
}

// 6 & 5 is 4, so 6 fails; 8 & 7 is 0, so 8 passes. The sign test keeps out 0, which the mask alone
// would accept.
bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
} // namespace

BaseVideoTexture::BaseVideoTexture(MemLabelIdentifier label, int mode) : Texture(label, mode), m_ListNode(this)
{
    VideoTextureList().push_back(m_ListNode);
}

BaseVideoTexture::~BaseVideoTexture() { FreePixelBuffer(); }

void BaseVideoTexture::CleanupBeforeDestroy()
{
    // Without a device there is nothing to delete, but the texture must still leave the list so
    // that no broadcast reaches it.
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->DeleteTexture(m_TexID);
    m_ListNode.RemoveFromList();
    Texture::CleanupBeforeDestroy();
}

unsigned BaseVideoTexture::GetMemoryUsage() const { return unsigned(m_FrameWidth) * unsigned(m_FrameHeight) * 4; }

bool BaseVideoTexture::ExtractImage(ImageRef& dest, int) const
{
    if (!m_PixelBuffer)
        return false;
    dest.BlitImage(ImageRef(m_FrameWidth, m_FrameHeight, m_FrameWidth * 4, GetVideoFormat(), m_PixelBuffer));
    return true;
}

int BaseVideoTexture::GetVideoFormat() const { return kTexFormatARGB32; }

void BaseVideoTexture::FreePixelBuffer()
{
    KYVEX_FREE(kMemWebCam, m_PixelBuffer);
    m_PixelBuffer = nullptr;
}

void BaseVideoTexture::AllocatePixelBuffer(int width, int height)
{
    // Freeing first means an empty size ends with a null buffer rather than the previous frame.
    FreePixelBuffer();
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (width <= 0 || height <= 0)
        return;
    m_PixelBuffer = static_cast<uint32_t*>(KYVEX_MALLOC(kMemWebCam, bytes));
    std::memset(m_PixelBuffer, 0, bytes);
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    m_FrameWidth = width;
    m_FrameHeight = height;
    // A source that keeps its own frames gets only the new size: no buffer, upload or map entry is
    // made here.
    if (!m_KeepsPixelBuffer)
        return;
    AllocatePixelBuffer(width, height);
    const size_t bytes = size_t(width) * size_t(height) * 4;
    m_MipCount = 1;
    if (GfxDevice* device = GetGfxDeviceNoCheck())
    {
        // The warning does not stop the upload. With support 0, 6 x 4 warns because of its width
        // and 8 x 4 does not.
        if ((!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) && GetGpuCaps().npotSupport == 0)
            WarningString("Warning! Video texture requires non-power-of-two-textures support in hardware.");
        device->UploadTexture2D(m_TexID, kTexDim2D, reinterpret_cast<const uint8_t*>(m_PixelBuffer), bytes, width,
                                height, GetVideoFormat(), 1, 0, 0);
        device->SetTextureParams(m_TexID, kTexDim2D, kFilterBilinear, kWrapClamp, 1, false, 0, 0.0f);
    }
    TextureIdMap::Update(m_TexID, this);
}

void BaseVideoTexture::ReleaseVideoMemory() { FreePixelBuffer(); }

uint32_t* BaseVideoTexture::GetImageBuffer() { return m_PixelBuffer; }

void BaseVideoTexture::UploadTextureData()
{
    if (!m_PixelBuffer)
    {
        // A missing buffer means no new frame for a texture that should have one, but is normal
        // for a source that keeps none.
        m_DidUpdateThisFrame = !m_KeepsPixelBuffer;
        return;
    }
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->UploadTextureSubData2D(m_TexID, reinterpret_cast<const uint8_t*>(m_PixelBuffer),
                                       size_t(m_FrameWidth) * size_t(m_FrameHeight) * 4, 0, 0, 0, m_FrameWidth,
                                       m_FrameHeight, GetVideoFormat(), 0);
    m_DidUpdateThisFrame = true;
}

void BaseVideoTexture::UpdateVideoTextures()
{
    ForEachVideoTexture([](BaseVideoTexture& texture) {
        // Cleared for paused textures too, so a texture that stops playing does not go on
        // reporting its last frame as new.
        texture.m_DidUpdateThisFrame = false;
        if (texture.IsPlaying())
            texture.Update();
    });
}

void BaseVideoTexture::StopVideoTextures()
{
    ForEachVideoTexture([](BaseVideoTexture& texture) {
        texture.Stop();
        texture.UnloadFromGfxDevice(false);
        texture.UploadToGfxDevice();
    });
}

void BaseVideoTexture::PauseVideoTextures()
{
    ForEachVideoTexture([](BaseVideoTexture& texture) { texture.Pause(); });
}

void BaseVideoTexture::VideoTexturesEventA()
{
    ForEachVideoTexture([](BaseVideoTexture& texture) { texture.VideoEventA(); });
}

void BaseVideoTexture::VideoTexturesEventB()
{
    ForEachVideoTexture([](BaseVideoTexture& texture) { texture.VideoEventB(); });
}

void BaseVideoTexture::RegisterClass() { RegisterClassAfterBase<BaseVideoTexture, Texture>("BaseVideoTexture", true); }
