#pragma once
// What one camera cull found: the culling parameters the camera prepared,
// the scene-culling output (the visible-index list of each node list, with
// the occlusion visibility object when occlusion culling is on), the
// visible nodes the render loops read (renderer, its transform data copied
// after OnWillRenderObject, LOD fade), the light-category counts and the
// shadow-culling record of each shadow-casting visible light (each carries
// its light's command-buffer event lists, whose buffers give their
// temporary render textures back after the render). CullScene fills it
// from the camera's parameters.
//
// The culling jobs may outlive CullScene (shadow casters, per-object
// lights): SyncJobs waits for all of them, and the destructor syncs too, so
// a record dropped without rendering never frees memory a job still writes.
//
// Ownership: one per cull, owned by the caller (usually on its stack); the
// index arrays (kMemTempAlloc) and the visibility object are its own, freed
// with it; the event lists belong to the lights. Threading: main thread; the jobs write
// only the lists named in SceneCulling.h until their fences complete.
#include <vector>

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowCulling.h"
#include "Runtime/Lighting/BaseRenderer.h"

class Camera;
class CommandBufferEventLists;
class Shader;

struct VisibleNode
{
    TransformInfo transformInfo;
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f; // 0 without LOD group
};

struct CullResults
{
    CullResults() = default;
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;
    ~CullResults();

    // Waits for the occlusion, per-object light and directional shadow
    // fences, then for every caster-culling record's; unstarted ones are skipped.
    void SyncJobs();

    JobFence occlusionCullingFence;
    JobFence sceneCullingFence;
    JobFence buildVisibleNodesFence;
    JobFence perObjectLightsFence;
    JobFence directionalShadowCastersFence;

    SceneCullingParameters sceneCullParameters;
    // The camera's selection of each LOD group manager, by manager index
    // (null entries for a missing manager); the parameters point at it.
    dynamic_array<LODSelection> lodSelections;
    SceneCullingOutput sceneCullingOutput;
    // The terrain trees the terrain manager gave the camera: the node list
    // of the terrain group (parallel arrays).
    std::vector<SceneNode> terrainNodes;
    std::vector<AABB> terrainBounds;

    dynamic_array<VisibleNode> visibleNodes;
    dynamic_array<BaseRenderer*> willRenderObjectRenderers;
    // The visible lights by category: directional, point and spot lights
    // on screen, those off screen (they add up to the visible lights).
    int32_t lightCategoryCounts[3] = {};
    uint8_t hasMainLight = 0, hasDirectionalShadows = 0;
    // Shadows: the camera's shadow record (when sceneCullParameters ask for
    // shadow casters), one caster-culling record per shadow-casting visible
    // light (each light's shadowCullIndex names its record; the array is
    // sized once per cull, never while jobs run) and the set they are culled by.
    CameraShadowCullInfo shadowCullInfo;
    dynamic_array<ShadowCasterCullResult> shadowCasterResults;
    ShadowCasterCullingSet shadowCasterCulling;
    // The lights that reach what the camera sees, and per visible node the
    // ranked lights that touch it: node i's are lightPairs[lightOffsets[i]
    // .. lightOffsets[i + 1]) (both empty without nodes or lights).
    CulledLightSet lights;
    dynamic_array<uint32_t> lightOffsets;
    dynamic_array<LightPair> lightPairs;

    Shader* replacementShader = nullptr;
    int32_t replacementTagID = -1;
    bool isValid = false;
    bool holdsRemovalDeferral = false; // CullScene deferred the renderer scene's removals until these go
};

// The fade of a node from its LOD group manager's selection (0 without LOD).
float GetNodeLODFade(const SceneCullingParameters& parameters, const SceneNode& node);
// Zeroes the light counts. With occlusion data (`tome`, null for none) the
// static list gets room for the data's objects and the visibility object
// is made over it, and occlusion culling is on for the cull.
void PrepareOcclusionVisibility(CullResults& results, const Umbra::Tome* tome);
// Gives each other list room for all of its nodes, size 0.
void AllocateVisibleIndexLists(CullResults& results);
// Runs the scene-culling jobs over the parameters' node lists and waits for
// them, then defers the renderer scene's removals until the results go; runs the after-culling callbacks (the result and node lists) and
// those of each renderer type that has any (with that type's visible
// renderers and the camera); builds the visible nodes, sends
// OnWillRenderObject and copies each visible renderer's transform data.
void CullScene(Camera& camera, SceneCullingParameters& parameters, CullResults& results);
// The visible renderers of each renderer type whose after-culling list has
// functions, in result order (list by list); the other types' arrays stay
// empty, and nothing is gathered when no type has functions.
void GatherRenderersForTypeCallbacks(const SceneCullingOutput& output, const SceneNodeList* nodeLists,
                                     dynamic_array<BaseRenderer*> (&byType)[GlobalCallbacks::kRendererTypeCount]);
// Sends OnWillRenderObject to each renderer's game object with the renderer
// scene's removals deferred (additions are refused meanwhile).
void SendOnWillRenderObject(const dynamic_array<BaseRenderer*>& renderers);
