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
    BaseRenderer* renderer = nullptr; // null: an empty static slot
    uint32_t layer = 0;               // the renderer's layer, 0..31
    int32_t occlusionIndex = -1;      // the occlusion-data object the node stands for; -1 none
    uint16_t lodSetIndex = 0;         // the LOD group manager (0: the engine's own)
    uint16_t lodGroupIndex = 0;
    uint32_t lodMask = 0;             // bit i: the renderer belongs to LOD i; 0 no LOD group
    uint8_t willRender = 0;           // the game object has a script with OnWillRenderObject
    uint8_t boundsDirty = 0;          // the handle is in the scene's dirty list
    uint8_t disabled = 0;             // removal is pending; culling skips the node
};
