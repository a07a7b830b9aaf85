#pragma once
// A list of one-frame renderers (records that draw one thing for the
// current frame only): their scene nodes and world bounds, in step, as
// culling reads them. The renderer scene holds the scene-wide list (drawn
// by every camera, cleared at the end of each frame) and every camera its
// own (cleared after its render); the renderer kinds live with the cameras.
//
// Threading: filled and cleared on the main thread; culling jobs read the
// node and bounds arrays while they do not change. Ownership: the list owns
// its renderers and destroys them when cleared.
#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Lighting/SceneNode.h"

class IntermediateRenderers
{
public:
    IntermediateRenderers() = default;
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;
    ~IntermediateRenderers() { Clear(0); }

    // Takes ownership; node and bounds from the renderer's layer and world box.
    void Add(BaseRenderer* renderer);
    // Destroys the renderers from `start` on (skipping null nodes); keeps storage.
    void Clear(size_t start);
    size_t size() const { return m_Nodes.size(); }
    const std::vector<SceneNode>& GetSceneNodes() const { return m_Nodes; }
    std::vector<SceneNode>& GetSceneNodes() { return m_Nodes; }
    const std::vector<AABB>& GetBoundingBoxes() const { return m_Bounds; }

private:
    std::vector<SceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
};
