/*
 * Adds and clears nodes and bounds together, so one index serves both arrays.
 */
#include "Runtime/Lighting/IntermediateRenderers.h"

#include "Runtime/Lighting/BaseRenderer.h"

void IntermediateRenderers::Add(BaseRenderer* renderer)
{
    SceneNode node;
    node.renderer = renderer;
    // Layer and bounds are copied once here; later changes to the renderer do not reach them.
    node.layer = static_cast<uint32_t>(renderer->GetLayer());
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
}

void IntermediateRenderers::Clear(size_t start)
{
    if (start >= m_Nodes.size())
        return;
    for (size_t i = start; i < m_Nodes.size(); ++i)
        delete m_Nodes[i].renderer;
    m_Nodes.resize(start);
    m_Bounds.resize(start);
}
