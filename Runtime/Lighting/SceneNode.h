#pragma once
// SceneNode: one renderer as culling sees it, in the renderer scene's node
// array (and in the one-frame renderer lists). A parallel array holds the
// nodes' world bounds.
//
// Threading: written on the main thread, read by culling jobs while the
// arrays do not change.
#include <cstdint>

class BaseRenderer;

struct SceneNode
{
    BaseRenderer* renderer = nullptr;
    uint32_t layer = 0;
    int32_t reserved = -1;         // -1 for new nodes
    uint16_t lodIndexManager = 0;  // 0: the engine's own LOD group manager
    uint16_t lodGroupIndex = 0;
    uint32_t lodMask = 0;          // bit i: the renderer belongs to LOD i; 0 none
    uint8_t needsWillRenderObject = 0;
    uint8_t dirtyAABB = 0;         // listed in the scene's dirty-bounds list
    uint8_t spare = 0;
};
