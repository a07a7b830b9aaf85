/*
 * Keeps one process-wide map from a type name and a current field name to the names the field had
 * before. The map is filled from a table at start-up, can be extended by further registrations,
 * and is emptied at clean-up. The safe reader asks FindFormerFieldNames when a requested name is
 * not found further on in the stored data.
 */
#include "Runtime/Serialize/Transfer/FieldRenames.h"

#include "Runtime/Foundation/Init/InitRegistry.h"

namespace
{
// The local static is built on the first call, so a registration that runs during static
// initialisation finds a constructed map whatever the order of the files.
FieldRenameMap& Renames()
{
    static FieldRenameMap renames;
    return renames;
}

// The built-in renames are in place from the runtime's start-up (before
// any load) and dropped at its clean-up; classes add theirs when they
// initialise.
void RegisterBuiltinFieldRenamesAtStartup(void*) { RegisterBuiltinFieldRenames(); }
void ClearFieldRenamesAtCleanup(void*) { ClearFieldRenames(); }
// The variable exists for its initialiser, which hands both callbacks to the registry before main
// runs.
int gBuiltinRenamesRegistered =
    RegisterInitAndCleanupStatic(0, &RegisterBuiltinFieldRenamesAtStartup, &ClearFieldRenamesAtCleanup, 0, nullptr);
}

// Lookups go one step and do not follow chains: a field renamed from a to b and then to c needs
// both a and b registered against c.
void RegisterFieldRename(const char* typeName, const char* oldName, const char* newName)
{
    std::vector<const char*>& former = Renames()[{typeName, newName}];
    // Compares text and not pointers, so registering the same rename twice leaves one entry.
    for (const char* existing : former)
        if (std::string(existing) == oldName)
            return;
    // Only this pointer has to stay valid; the type name and the new name are copied into the key.
    former.push_back(oldName);
}

void ClearFieldRenames() { Renames().clear(); }
const FieldRenameMap& GetFieldRenames() { return Renames(); }

// The result points into map, so clearing the map ends its life.
const std::vector<const char*>* FindFormerFieldNames(const FieldRenameMap& map, const char* typeName, const char* name)
{
    // Avoids building the two strings of the key when there is nothing to find.
    if (map.empty())
        return nullptr;
    auto found = map.find({typeName, name});
    return found == map.end() ? nullptr : &found->second;
}

void RegisterBuiltinFieldRenames()
{
    // Each row is type, former name, current name. With the MeshFilter row, a request for m_Mesh
    // in a MeshFilter also accepts a stored m_LodMesh. Types are matched exactly, which is why
    // SkinnedMeshRenderer has a row of its own for the same rename.
    static const char* const renames[][3] = {
        {"Camera", "is ortho graphic", "orthographic"},
        {"Light", "m_IndirectIntensity", "m_BounceIntensity"},
        {"Projector", "m_IsOrthoGraphic", "m_Orthographic"},
        {"Projector", "m_OrthoGraphicSize", "m_OrthographicSize"},
        {"RenderSettings", "m_Ambient", "m_AmbientLight"},
        {"RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity"},
        {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
        {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
        {"MeshFilter", "m_LodMesh", "m_Mesh"},
        {"LineRenderer", "m_WorldSpace", "m_UseWorldSpace"},
        {"RectTransform", "m_Position", "m_AnchoredPosition"},
        {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
        {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
        {"PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier"},
        {"PlayerSettings", "iPhoneBundleVersion", "bundleVersion"},
        {"PlayerSettings", "enableHWStatistics", "submitAnalytics"},
        {"PlayerSettings", "firstStreamedLevelWithResources", "firstStreamedSceneWithResources"},
        {"GUISkin", "customStyles", "m_CustomStyles"},
        {"MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
        {"PhysicMaterial", "bouncyness", "bounciness"},
        {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
        {"PolygonCollider2D", "m_Poly", "m_Points"},
        {"Joint2D", "m_CollideConnected", "m_EnableCollision"},
        {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"},
        {"AreaEffector2D", "m_ForceDirection", "m_ForceAngle"},
        {"PlatformEffector2D", "m_OneWay", "m_UseOneWay"},
        {"PlatformEffector2D", "m_SideFriction", "m_UseSideFriction"},
        {"PlatformEffector2D", "m_SideBounce", "m_UseSideBounce"},
        {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
        {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
        {"AnimationClip", "m_UseCompression", "m_Compressed"},
        {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
        {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
        {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
        {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
        {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
        {"StateConstant", "m_ID", "m_PathID"},
        {"TerrainCollider", "m_CreateTreeColliders", "m_EnableTreeColliders"},
    };
    for (const auto& rename : renames)
        RegisterFieldRename(rename[0], rename[1], rename[2]);
}
