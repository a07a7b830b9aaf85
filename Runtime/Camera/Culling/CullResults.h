#pragma once
// What one camera cull found: the culling parameters the camera prepared,
// the visible-index list of each node group, the visible nodes the render
// loops read (renderer, its transform data copied after OnWillRenderObject,
// LOD fade), the light-category counts and the shadow-culling record of
// each shadow-casting visible light (each carries its light's command-buffer
// event lists, whose buffers give their temporary render textures back
// after the render). CullScene fills it from the camera's parameters.
//
// The culling jobs may outlive CullScene (shadow casters, per-object
// lights): SyncJobs waits for all of them, and the destructor syncs too, so
// a record dropped without rendering never frees memory a job still writes.
//
// Ownership: one per cull, owned by the caller (usually on its stack); the
// event lists belong to the lights. Threading: main thread; the jobs write
// only the lists named in SceneCulling.h until their fences complete.
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Lighting/BaseRenderer.h"

class CommandBufferEventLists;
class Shader;

struct ShadowCullData
{
    int32_t visibleLightIndex = -1;
    CommandBufferEventLists* lightCommandBuffers = nullptr; // the light's 4 event lists
    JobFence casterCullingFence;
};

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
    ~CullResults() { SyncJobs(); }

    // Waits for the occlusion, per-object light and directional shadow
    // fences, then for every shadow-culling record's; unstarted ones are skipped.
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
    IndexList visibleLists[kCullingNodeGroupCount];
    bool occlusionUsed = false;

    dynamic_array<VisibleNode> visibleNodes;
    dynamic_array<BaseRenderer*> willRenderObjectRenderers;
    int32_t lightCategoryCounts[3] = {};
    uint8_t hasMainLight = 0, hasDirectionalShadows = 0;
    dynamic_array<ShadowCullData> shadowCullData;
    // The lights that reach what the camera sees, and per visible node the
    // ranked lights that touch it: node i's are lightPairs[lightOffsets[i]
    // .. lightOffsets[i + 1]) (both empty without nodes or lights).
    CulledLightSet lights;
    dynamic_array<uint32_t> lightOffsets;
    dynamic_array<LightPair> lightPairs;

    Shader* replacementShader = nullptr;
    int32_t replacementTagID = -1;
    bool isValid = false;
};

// Zeroes the light counts; without occlusion data there is no visibility output.
void PrepareOcclusionVisibility(CullResults& results);
// Gives each group's list room for all of its nodes, size 0.
void AllocateVisibleIndexLists(CullResults& results);
// Runs the culling jobs over the parameters' node groups, builds the visible nodes, sends
// OnWillRenderObject and copies each visible renderer's transform data.
void CullScene(SceneCullingParameters& parameters, CullResults& results);
// Sends OnWillRenderObject to each renderer's game object with the renderer
// scene locked (removals wait, additions are refused).
void SendOnWillRenderObject(const dynamic_array<BaseRenderer*>& renderers);
