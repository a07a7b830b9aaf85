#pragma once
// A mesh renderer whose local bounds a test sets directly, for code that
// fits itself to a renderer's bounds. Register it once per test program
// (class ID 307) before the class registry is initialised.
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Renderers/MeshRenderer.h"

class BoundsRenderer : public MeshRenderer
{
public:
    static constexpr int kClassID = 307;
    using MeshRenderer::MeshRenderer;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterClassAfterBase<BoundsRenderer, MeshRenderer>("BoundsRenderer", false); }
    void SetLocalBounds(const AABB& bounds)
    {
        m_Bounds = bounds;
        m_TransformDirty = m_BoundsDirty = true;
    }
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = m_Bounds; }

private:
    AABB m_Bounds = AABB::zero;
};
