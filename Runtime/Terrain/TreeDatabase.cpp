/*
 * Builds the draw record of each tree prototype from its prefab and the world matrix of a placed
 * tree. RefreshPrototypes destroys the old material copies, resets the records and hands each
 * prefab that resolves to Prepare, which takes the LOD-group path or the single-mesh path. A
 * record stays kInvalid until its checks have passed, so a rejected prototype keeps its place and
 * the indices stored in tree instances still match. The records hold raw pointers to their
 * material copies, so these must be released before a record is overwritten.
 */
#include "Runtime/Terrain/TreeDatabase.h"

#include <cmath>
#include <string>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/LOD/LODGroupLocalBounds.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"

namespace TreePrototypePreparation
{
// Copies of the prefab's materials carry the shared-material hide flags.
constexpr unsigned kCopyHideFlags = 61;

// The reason completes the sentence begun here, so callers pass it in lower case with its own full
// stop. The prefab's instance ID ties the message to that object.
void WarnAboutTree(const Kyvex::GameObject& prefab, const char* reason)
{
    WarningStringObject(std::string("The tree ") + prefab.GetName() + " couldn't be instanced because " + reason,
                        prefab.GetInstanceID());
}

// Every material slot of the renderer must hold a material that resolves.
bool CheckMaterials(const Renderer& renderer, const Kyvex::GameObject& prefab)
{
    // Zero slots need their own test, because the loop below would run no step and let such a
    // renderer pass.
    if (renderer.GetMaterialCount() == 0)
    {
        WarnAboutTree(prefab, "it has no material.");
        return false;
    }
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
        if (PPtr<Kyvex::Material>::FromInstanceID(renderer.GetMaterial(i)).Resolve() == nullptr)
        {
            WarnAboutTree(prefab, "one of the materials is missing.");
            return false;
        }
    // PrepareMesh relies on this result: it dereferences every resolved material without testing
    // it again.
    return true;
}

// Takes the pointer by reference and clears it, so the record's slot does not go on pointing at a
// destroyed copy.
void DestroyMaterial(Kyvex::Material*& material)
{
    DestroyObjectWithChecks(material);
    material = nullptr;
}

// Empties the slots but keeps the arrays at their length. The prefab's own materials are
// untouched, since the records hold copies.
void ReleaseMaterials(TreePrototypeData& record)
{
    for (Kyvex::Material*& material : record.billboardMaterials)
        DestroyMaterial(material);
    for (Kyvex::Material*& material : record.materials)
        DestroyMaterial(material);
}

// Slot i of the record from material M; false when M's shader has no
// billboard shader (the copies then keep M's shader).
bool SetUpBillboardMaterial(TreePrototypeData& record, size_t i, Kyvex::Material& source)
{
    // Function statics, so the four names are looked up on the first call and the indices reused
    // for every later slot.
    static const int32_t color = FastPropertyName::GetOrCreateIndex("_Color");
    static const int32_t cutoff = FastPropertyName::GetOrCreateIndex("_Cutoff");
    static const int32_t halfOverCutoff = FastPropertyName::GetOrCreateIndex("_HalfOverCutoff");
    static const int32_t bendTree = FastPropertyName::GetOrCreateIndex("_TerrainEngineBendTree");
    record.materialColors[i] = source.HasProperty(color) ? source.GetColor(color) : ColorRGBAf(1, 1, 1, 1);
    // A cutoff of 0.25 gives 2. A material without the property gets 1, the same as a cutoff of
    // 0.5.
    record.halfOverCutoff[i] = source.HasProperty(cutoff) ? 0.5f / source.GetFloat(cutoff) : 1.0f;
    DestroyMaterial(record.materials[i]);
    DestroyMaterial(record.billboardMaterials[i]);
    // Two separate copies: this one keeps the source's shader, while the other has its shader and
    // values changed below without affecting the prefab's material.
    record.materials[i] = Kyvex::Material::CreateMaterialCopy(source, kCopyHideFlags);
    record.billboardMaterials[i] = Kyvex::Material::CreateMaterialCopy(source, kCopyHideFlags);
    Kyvex::Material& billboard = *record.billboardMaterials[i];
    Shader* billboardShader = billboard.GetShader() != nullptr ? billboard.GetShader()->GetDependency("BillboardShader") : nullptr;
    // Both copies stay in the record here, so a false result costs the tree its billboard shader
    // but does not reject it; PrepareMesh just logs a warning.
    if (billboardShader == nullptr)
        return false;
    billboard.SetShader(billboardShader);
    billboard.SetColor(color, record.materialColors[i]);
    billboard.SetFloat(halfOverCutoff, record.halfOverCutoff[i]);
    billboard.SetMatrix(bendTree, Matrix4x4f()); // identity
    return true;
}

// Checks all renderers of all levels before writing to the record, so a failure part-way leaves
// the kind at kInvalid.
bool PrepareLODGroup(TreePrototypeData& record, const LODGroup& group, const Kyvex::GameObject& prefab)
{
    int billboard = 0;
    // Three levels give last = 2, the one level where a billboard is accepted.
    const int last = group.GetLODCount() - 1;
    for (int level = 0; level <= last; ++level)
        for (const LODRenderer& entry : group.GetLOD(level).renderers)
        {
            // A reference that does not resolve fails both casts and ends in the last branch,
            // which rejects the prefab.
            Renderer* renderer = entry.renderer.Resolve();
            if (auto* mesh = dynamic_cast<MeshRenderer*>(renderer))
            {
                if (!CheckMaterials(*mesh, prefab))
                    return false;
            }
            else if (auto* board = dynamic_cast<BillboardRenderer*>(renderer))
            {
                if (level != last)
                {
                    WarnAboutTree(prefab, "billboard can only appear as the last LOD.");
                    return false;
                }
                // If the last level holds several billboard renderers, the one listed last is
                // kept.
                billboard = board->GetInstanceID();
            }
            else
            {
                WarnAboutTree(prefab,
                              "one of its LODs contains renderer of type other than MeshRenderer and BillboardRenderer.");
                return false;
            }
        }
    record.kind = TreePrototypeKind::kLODGroup;
    record.lodGroup = group.GetInstanceID();
    record.billboardRenderer = billboard;
    MinMaxAABB local;
    CalculateLODGroupLocalBounds(local, group);
    // A group whose renderers have no bounds keeps the empty default box.
    if (local.m_Min.x <= local.m_Max.x)
        record.bounds = local.ToAABB();
    return true;
}

// Writes nothing until the mesh, the renderer and the materials have been checked. The size
// figures are taken from the unscaled mesh bounds, because Prepare scales the bounds only after
// this returns.
bool PrepareMesh(TreePrototypeData& record, const Kyvex::GameObject& prefab, float bendFactor)
{
    auto* filter = prefab.QueryComponent<MeshFilter>();
    auto* renderer = prefab.QueryComponent<Renderer>();
    // A missing filter and a mesh that does not resolve both end as null and share the warning
    // below.
    Mesh* mesh = filter != nullptr ? PPtr<Mesh>::FromInstanceID(filter->GetSharedMeshID()).Resolve() : nullptr;
    if (mesh == nullptr || renderer == nullptr)
    {
        WarnAboutTree(prefab, "the prefab contains no valid mesh renderer.");
        return false;
    }
    if (!CheckMaterials(*renderer, prefab))
        return false;
    record.kind = TreePrototypeKind::kMesh;
    record.mesh = mesh->GetInstanceID();
    const size_t count = size_t(renderer->GetMaterialCount());
    // All four arrays get one entry per material slot before the loop, because
    // SetUpBillboardMaterial writes by index and does not grow them.
    record.halfOverCutoff.assign(count, 1.0f);
    record.materials.assign(count, nullptr);
    record.materialColors.assign(count, ColorRGBAf(1, 1, 1, 1));
    record.billboardMaterials.assign(count, nullptr);
    for (size_t i = 0; i < count; ++i)
        if (!SetUpBillboardMaterial(record, i,
                                    *PPtr<Kyvex::Material>::FromInstanceID(renderer->GetMaterial(int(i))).Resolve()))
            WarningStringObject(std::string("The tree ") + prefab.GetName() +
                                    " must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting "
                                    "will not work correctly.",
                                prefab.GetInstanceID());
    record.bounds = mesh->GetBounds();
    const Vector3f c = record.bounds.m_Center, e = record.bounds.m_Extent;
    // With a centre at y = 4 and an extent of 5, the top is 9 and the height 10.
    record.treeTop = c.y + e.y;
    record.treeHeight = 2.0f * e.y;
    // Measured from the trunk axis at x = z = 0, not from the box's centre, taking the farthest
    // side of the box. If c.x = 1 and e.x = 2 the sides lie at -1 and 3, so 3 counts and the width
    // is 5.7 when z reaches no farther.
    record.billboardWidth = 1.9f * std::max(std::max(std::fabs(c.x - e.x), std::fabs(c.x + e.x)),
                                            std::max(std::fabs(c.z - e.z), std::fabs(c.z + e.z)));
    // Width 5.7 over height 10 gives 0.57. A mesh of zero height gives infinity or NaN, which the
    // imposter's cell layout counts as 1.
    record.billboardAspect = record.billboardWidth / record.treeHeight;
    record.bendFactor = bendFactor;
    return true;
}

// An LODGroup takes precedence: a prefab that has one is never tried as a plain mesh, even if its
// LODs are rejected.
void Prepare(TreePrototypeData& record, Kyvex::GameObject& prefab, bool legacyScale, float bendFactor)
{
    record.kind = TreePrototypeKind::kInvalid;
    record.prefab = prefab.GetInstanceID();
    auto* group = prefab.QueryComponent<LODGroup>();
    const bool prepared = group != nullptr ? PrepareLODGroup(record, *group, prefab)
                                           : PrepareMesh(record, prefab, bendFactor);
    if (!prepared)
        return;
    auto* transform = prefab.QueryComponent<Transform>();
    // The condition covers both tests: legacy data or a prefab without a Transform gives a scale
    // of 1.
    record.scale = legacyScale || transform == nullptr ? Vector3f(1, 1, 1) : transform->GetWorldScaleLossy();
    // Only the bounds take the scale. With a y scale of 2, a centre of 4 and extent of 5 become 8
    // and 10, while treeHeight stays 10.
    record.bounds.m_Center = Scale(record.bounds.m_Center, record.scale);
    record.bounds.m_Extent = Scale(record.bounds.m_Extent, record.scale);
}
} // namespace TreePrototypePreparation

Matrix4x4f TreePrototypeData::GetInstanceMatrix(const TreeInstance& instance, const Vector3f& worldPosition) const
{
    // A record scale of 2 with widthScale 0.5 and heightScale 1.5 gives (1, 3, 1).
    const Vector3f size(scale.x * instance.widthScale, scale.y * instance.heightScale, scale.z * instance.widthScale);
    Quaternionf rotation = Quaternionf::identity();
    // A quaternion holds the half angle: a quarter turn gives y = w = 0.707.
    if (kind == TreePrototypeKind::kLODGroup)
        rotation = Quaternionf(0.0f, std::sin(instance.rotation * 0.5f), 0.0f, std::cos(instance.rotation * 0.5f));
    Matrix4x4f matrix;
    matrix.SetTRS(worldPosition, rotation, size);
    return matrix;
}

void TreeDatabase::RefreshPrototypes()
{
    // Has to come before the assign below, which drops the records and with them the only pointers
    // kept here to the material copies.
    ReleasePrototypeMaterials();
    // One default record per prototype in the same order. A missing prefab leaves its record at
    // kInvalid instead of shifting the later ones.
    m_PrototypeData.assign(prototypes.size(), TreePrototypeData());
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        Kyvex::GameObject* prefab = prototypes[i].prefab.Resolve();
        if (prefab != nullptr)
            TreePrototypePreparation::Prepare(m_PrototypeData[i], *prefab, legacyScale != 0, prototypes[i].bendFactor);
        else
            ErrorStringObject("A tree couldn't be loaded because the prefab is missing.",
                              m_Owner != nullptr ? m_Owner->GetInstanceID() : 0);
    }
    // Sent last, so users that react to it find the new records complete.
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(kTerrainChangedFlushEverything);
}

// The records themselves remain, with null in their material slots, until RefreshPrototypes
// replaces them.
void TreeDatabase::ReleasePrototypeMaterials()
{
    for (TreePrototypeData& record : m_PrototypeData)
        TreePrototypePreparation::ReleaseMaterials(record);
}
