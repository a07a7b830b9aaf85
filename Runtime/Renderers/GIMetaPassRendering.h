#pragma once
// The drawing half of realtime GI's albedo and emission rendering: every
// renderer of a GI system drawn with its material's meta pass (the default
// material's when it has none) into a temporary render texture, each vertex
// at its lightmap coordinate, then read back. Installed as the lighting
// library's meta-pass renderer by the mesh renderer module.
//
// Threading: main thread; it records device commands and waits for the
// read-back.
#include <cstdint>
#include <vector>

#include "Runtime/Lighting/GI/GIAlbedoRendering.h"

// One pass into a width x height ARGB32 target, read back into `rgba`
// (width x height x 4 bytes, reordered to red, green, blue, alpha). The
// device's matrices, wireframe state and render target are restored.
bool RenderGIMetaPass(GIMetaPassKind kind, int width, int height, const std::vector<GIMetaObject>& objects, int flags,
                      uint8_t* rgba);
void InstallGIMetaPassRenderer();
