/*
 * Keeps the device in an atomic pointer; the release store pairs with the acquire load, so a
 * reading thread also sees the writes made before it was set.
 */
#include "Runtime/Textures/TextureDevice.h"

#include <atomic>

namespace
{
std::atomic<GfxDevice*> gDevice{nullptr};
}

void SetTextureGfxDevice(GfxDevice* device) { gDevice.store(device, std::memory_order_release); }
GfxDevice* GetTextureGfxDevice() { return gDevice.load(std::memory_order_acquire); }
