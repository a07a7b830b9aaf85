#pragma once
// Distinct render-texture pointers for pool tests: the pool only keeps
// pointers, so no texture is ever made.
#include <cstdint>

class RenderTexture;

inline RenderTexture* FakeTexture(uintptr_t n) { return reinterpret_cast<RenderTexture*>(n * 64); }
