#include "Runtime/Terrain/Tree.h"

#include <algorithm>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Wind/WindZone.h"

namespace TreeWind
{
struct Names
{
    int32_t wind = FastPropertyName::GetOrCreateIndex("_Wind");
    int32_t windQuality = FastPropertyName::GetOrCreateIndex("_WindQuality");
};
const Names& GetNames()
{
    static const Names names;
    return names;
}

void HandleWillRenderObject(Object* receiver, int, MessageData&) { static_cast<Tree*>(receiver)->OnWillRenderObject(); }

float CurrentTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
}

// The renderer's first material asks for wind.
bool WantsWind(const Renderer& renderer)
{
    return renderer.GetMaterialCount() >= 1 &&
           MaterialAsksForWind(PPtr<Kyvex::Material>::FromInstanceID(renderer.GetMaterial(0)).Resolve());
}

// The Tree (exact class) on the renderer's game object when it uses the asset.
Tree* TreeWithAsset(const Renderer& renderer, int assetID)
{
    Kyvex::GameObject* gameObject = renderer.GetGameObject();
    Tree* tree = gameObject != nullptr ? static_cast<Tree*>(gameObject->QueryComponentExact(Tree::kClassID)) : nullptr;
    return tree != nullptr && tree->GetWindAsset().GetInstanceID() == assetID ? tree : nullptr;
}

template<class Visit>
void ForEachGroupRenderer(const LODGroup& group, Visit visit)
{
    for (int i = 0; i < group.GetLODCount(); ++i)
        for (const LODRenderer& entry : group.GetLOD(i).renderers)
            if (Renderer* renderer = entry.renderer.Resolve())
                if (!visit(*renderer))
                    return;
}

// The union of the world bounds of the group's renderers whose tree uses
// the asset; false when there are none.
bool GroupBounds(const LODGroup& group, int assetID, AABB& bounds)
{
    bool any = false;
    Vector3f lo, hi;
    ForEachGroupRenderer(group, [&](Renderer& renderer) {
        if (TreeWithAsset(renderer, assetID) == nullptr)
            return true;
        AABB box;
        renderer.GetWorldAABB(box);
        lo = any ? Vector3f(std::min(lo.x, box.GetMin().x), std::min(lo.y, box.GetMin().y), std::min(lo.z, box.GetMin().z))
                 : box.GetMin();
        hi = any ? Vector3f(std::max(hi.x, box.GetMax().x), std::max(hi.y, box.GetMax().y), std::max(hi.z, box.GetMax().z))
                 : box.GetMax();
        any = true;
        return true;
    });
    if (any)
        bounds = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    return any;
}
} // namespace TreeWind

bool MaterialAsksForWind(const Kyvex::Material* material)
{
    if (material == nullptr)
        return false;
    const auto& floats = material->GetSavedProperties().m_Floats;
    const auto found = floats.find(TreeWind::GetNames().windQuality);
    return found != floats.end() && found->second != 0.0f;
}

void Tree::RegisterClass() { RegisterClassAfterBase<Tree, Kyvex::Component>("Tree", false); }

void Tree::InitializeClass()
{
    TreeWind::GetNames();
    RegisterMessageCallback(kClassID, kOnWillRenderObject, TreeWind::HandleWillRenderObject, 0);
}

template<class TransferFunction>
void Tree::Transfer(TransferFunction& transfer)
{
    Kyvex::Component::Transfer(transfer);
    transfer.Transfer(m_SpeedTreeWindAsset, "m_SpeedTreeWindAsset");
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Tree)

unsigned Tree::GetSupportedMessages() { return Kyvex::kHasOnWillRenderObject; }

void Tree::OnWillRenderObject()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    Renderer* renderer =
        gameObject != nullptr ? static_cast<Renderer*>(gameObject->QueryComponentOfClass(Renderer::kClassID)) : nullptr;
    if (renderer == nullptr)
        return;
    bool windEnabled = false;
    if (SpeedTreeWindAsset* asset = m_SpeedTreeWindAsset.Resolve())
        windEnabled = ApplySpeedTreeWind(*renderer, *asset);
    else
        ApplyZoneWind(*renderer);
    if (auto* meshRenderer = dynamic_cast<MeshRenderer*>(renderer))
        meshRenderer->SetWindEnabled(windEnabled);
}

void Tree::ApplyZoneWind(Renderer& renderer)
{
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    Vector4f wind = SumWindZoneForces(bounds);
    ShaderPropertyBlock& block = renderer.GetOrCreateCustomProperties();
    block.Clear();
    if (wind.x != 0.0f || wind.y != 0.0f || wind.z != 0.0f || wind.w != 0.0f)
        if (const Transform* transform = GetGameObject()->QueryComponent<Transform>())
        {
            const Vector3f local = RotateVectorByQuat(Conjugate(transform->GetRotation()), Vector3f(wind.x, wind.y, wind.z));
            wind = Vector4f(local.x, local.y, local.z, wind.w);
        }
    block.AddVector(TreeWind::GetNames().wind, &wind.x);
    block.ComputeHash();
}

Tree& Tree::FindOwner(Renderer& renderer)
{
    const LODGroup* group = renderer.GetLODGroup();
    if (group == nullptr)
        return *this;
    Tree* owner = nullptr;
    TreeWind::ForEachGroupRenderer(*group, [&](Renderer& member) {
        if (member.GetClassID() == MeshRenderer::kClassID)
            owner = TreeWind::TreeWithAsset(member, m_SpeedTreeWindAsset.GetInstanceID());
        return owner == nullptr;
    });
    return owner != nullptr ? *owner : *this;
}

bool Tree::ApplySpeedTreeWind(Renderer& renderer, SpeedTreeWindAsset& asset)
{
    SpeedTreeWindManager* manager = GetSpeedTreeWindManagerPtr();
    if (manager == nullptr || !TreeWind::WantsWind(renderer))
    {
        m_LastWindTime = -1.0f;
        renderer.ClearCustomProperties();
        return false;
    }
    Tree& owner = FindOwner(renderer);
    Renderer* ownerRenderer = owner.GetGameObject()->QueryComponent<Renderer>();
    ShaderPropertyBlock& block = ownerRenderer->GetOrCreateCustomProperties();
    const bool isBillboard = renderer.GetClassID() == BillboardRenderer::kClassID;
    const float now = TreeWind::CurrentTime();
    if (now != owner.m_LastWindTime)
    {
        AABB bounds;
        const LODGroup* group = renderer.GetLODGroup();
        if (group == nullptr || !TreeWind::GroupBounds(*group, m_SpeedTreeWindAsset.GetInstanceID(), bounds))
            renderer.GetWorldAABB(bounds);
        const SpeedTreeWind* wind = manager->GetRendererWind(owner.m_WindRecord, owner.m_LocalWind, bounds, asset);
        SpeedTreeWindManager::ApplyWindProperties(block, false, isBillboard && &owner == this, wind, owner.m_WindRecord);
        owner.m_LastWindTime = now;
    }
    if (&owner != this)
    {
        if (renderer.GetClassID() == MeshRenderer::kClassID)
            renderer.GetOrCreateCustomProperties() = block;
        else if (isBillboard)
            SpeedTreeWindManager::CopyBillboardWindProperties(renderer.GetOrCreateCustomProperties(), block);
    }
    if (isBillboard)
        static_cast<BillboardRenderer&>(renderer).SetInstanceW(owner.m_WindRecord.phases[0]);
    const float* enabled = block.GetValueCount() > 0 ? block.GetValueData() : nullptr;
    return enabled != nullptr && *enabled == 1.0f;
}

void Tree::WillDestroy()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr)
        if (auto* meshRenderer = static_cast<MeshRenderer*>(gameObject->QueryComponentExact(MeshRenderer::kClassID)))
        {
            meshRenderer->ClearCustomProperties();
            meshRenderer->SetWindEnabled(false);
        }
    if (SpeedTreeWindManager* manager = GetSpeedTreeWindManagerPtr())
        manager->ReleaseLocalWind(m_LocalWind);
    m_LocalWind = nullptr;
    Kyvex::Component::WillDestroy();
}
