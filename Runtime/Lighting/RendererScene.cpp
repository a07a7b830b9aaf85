#include "Runtime/Lighting/RendererScene.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Lighting/BaseRenderer.h"

int RendererScene::AddRenderer(BaseRenderer& renderer)
{
    if (m_Locked)
        return -1;
    SceneNode node;
    node.renderer = &renderer;
    node.layer = static_cast<uint32_t>(renderer.GetLayer());
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    return static_cast<int>(m_Nodes.size()) - 1;
}

void RendererScene::RemoveRenderer(int handle)
{
    if (handle < 0 || handle >= GetRendererCount())
    {
        LogMessage("Invalid SceneHandle", 0, __FILE__, __LINE__, kLogModeError, 0);
        return;
    }
    if (m_Locked)
    {
        m_PendingRemovals.push_back(handle);
        return;
    }
    const int last = GetRendererCount() - 1;
    if (m_Nodes[handle].dirtyAABB)
        m_DirtyBounds.erase(std::remove(m_DirtyBounds.begin(), m_DirtyBounds.end(), handle), m_DirtyBounds.end());
    if (handle != last)
    {
        const bool lastDirty = m_Nodes[last].dirtyAABB != 0;
        if (lastDirty)
            m_DirtyBounds.erase(std::remove(m_DirtyBounds.begin(), m_DirtyBounds.end(), last), m_DirtyBounds.end());
        m_Nodes[handle] = m_Nodes[last];
        m_Bounds[handle] = m_Bounds[last];
        if (lastDirty)
            m_DirtyBounds.push_back(handle);
        m_Nodes[handle].renderer->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
}

void RendererScene::SetDirtyAABB(int handle)
{
    SceneNode& node = GetNode(handle);
    if (node.dirtyAABB)
        return;
    node.dirtyAABB = 1;
    m_DirtyBounds.push_back(handle);
}

void RendererScene::SetCleanBoundingBox(int handle, const AABB& box)
{
    SceneNode& node = GetNode(handle);
    m_Bounds[static_cast<size_t>(handle)] = box;
    if (!node.dirtyAABB)
        return;
    node.dirtyAABB = 0;
    m_DirtyBounds.erase(std::remove(m_DirtyBounds.begin(), m_DirtyBounds.end(), handle), m_DirtyBounds.end());
}

void RendererScene::UpdateDirtyBounds()
{
    for (int handle : m_DirtyBounds)
    {
        m_Nodes[handle].renderer->GetWorldAABB(m_Bounds[handle]);
        m_Nodes[handle].dirtyAABB = 0;
    }
    m_DirtyBounds.clear();
}

void RendererScene::SetLocked(bool locked)
{
    m_Locked = locked;
    if (locked)
        return;
    // Removals queued while locked, highest handle first so that the moves
    // of earlier ones do not invalidate later handles.
    std::vector<int> pending;
    pending.swap(m_PendingRemovals);
    std::sort(pending.rbegin(), pending.rend());
    for (int handle : pending)
        RemoveRenderer(handle);
}

RendererScene& GetRendererScene()
{
    static RendererScene scene;
    return scene;
}
