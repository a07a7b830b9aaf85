#pragma once
// Fixtures of the lighting tests: the object model with game objects,
// transforms and the lighting classes registered once for the process, a
// fixture that makes lights and reflection probes on game objects and
// destroys them afterwards, and a renderer that is only a box for the
// renderer scene and culling.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/SceneCulling.h"

class LightSceneTest : public ::testing::Test
{
protected:
    void TearDown() override;
    // An enabled light of `type` on an active game object at `position`, rotated by `rotation`.
    Light& NewLight(int type, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity());
    // An enabled reflection probe on an active game object at `position`.
    ReflectionProbe& NewProbe(const Vector3f& position);

private:
    std::vector<int> m_GameObjects;
};

// A renderer's placement by translation alone: `world` as its world box,
// the same box about the origin as its local one.
inline TransformInfo TranslatedBox(const AABB& world)
{
    TransformInfo info;
    info.worldMatrix.SetTranslate(world.m_Center);
    info.worldAABB = world;
    info.localAABB = AABB(Vector3f(0, 0, 0), world.m_Extent);
    return info;
}

// The indices a culling list holds, in its order.
inline std::vector<int32_t> Found(const IndexList& list)
{
    return std::vector<int32_t>(list.indices, list.indices + list.size);
}

// A renderer of one world box and layer that keeps the handle the scene
// gives it and counts (and optionally hooks) its visibility calls.
class BoxRenderer : public BaseRenderer
{
public:
    explicit BoxRenderer(const AABB& box = AABB::zero, int layer = 0) : BaseRenderer(kRendererMesh), m_Layer(layer)
    {
        SetBox(box);
    }
    // World and local box alike (an identity world matrix).
    void SetBox(const AABB& box)
    {
        m_TransformInfo.worldMatrix.SetIdentity();
        m_TransformInfo.worldAABB = box;
        m_TransformInfo.localAABB = box;
        m_TransformDirty = m_BoundsDirty = false;
    }
    void SetCastShadows(uint8_t mode) { m_CastShadows = mode; }
    void SetLightProbeUsage(int32_t usage) { m_LightProbeUsage = usage; }
    void SetReflectionProbeUsage(int32_t usage) { m_ReflectionProbeUsage = usage; }
    void SetProbeAnchor(int32_t transform) { m_ProbeAnchor = transform; }
    void MarkBoundsDirty() { m_BoundsDirty = true; }
    void Render(GfxDevice&, int, const VertexChannelBindings&) override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    int GetMaterial(int) const override { return 0; }
    void UpdateTransformInfo() override {}
    void SetSceneHandle(int handle) override { this->handle = handle; }
    int GetSceneHandle() const override { return handle; }
    void BecameVisible() override
    {
        ++becameVisible;
        if (onBecameVisible)
            onBecameVisible();
    }
    void BecameInvisible() override
    {
        ++becameInvisible;
        if (onBecameInvisible)
            onBecameInvisible();
    }

    int handle = -1;
    int becameVisible = 0, becameInvisible = 0;
    std::function<void()> onBecameVisible, onBecameInvisible;

private:
    int m_Layer;
};

// While alive, the player settings ask for `colorSpace` on a device with
// sRGB; the hooks installed before come back afterwards.
class ScopedColorSpace
{
public:
    explicit ScopedColorSpace(int colorSpace) : m_Previous(GetActiveColorSpaceHooks())
    {
        Requested() = colorSpace;
        ActiveColorSpaceHooks hooks;
        hooks.getPlayerSettingsColorSpace = [](int& space) {
            space = Requested();
            return true;
        };
        hooks.deviceSupportsSRGB = [] { return true; };
        SetActiveColorSpaceHooks(hooks);
    }
    ~ScopedColorSpace() { SetActiveColorSpaceHooks(m_Previous); }
    ScopedColorSpace(const ScopedColorSpace&) = delete;
    ScopedColorSpace& operator=(const ScopedColorSpace&) = delete;

private:
    static int& Requested()
    {
        static int space = kGammaColorSpace;
        return space;
    }
    ActiveColorSpaceHooks m_Previous;
};
