#pragma once
// The graphics device the texture classes create IDs on, upload to and set
// sampler state on. The engine's graphics start-up (and each test) sets it;
// until then it is null and every device step of a texture is skipped, so a
// texture can still be built, read and edited on the CPU.
//
// Threading: set on the main thread before textures exist; read from any
// thread (texture IDs are created on the loading thread too).
class GfxDevice;

void SetTextureGfxDevice(GfxDevice* device);
GfxDevice* GetTextureGfxDevice();
