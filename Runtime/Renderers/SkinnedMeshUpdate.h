#pragma once
// Per-frame skinning of the visible skinned renderers: per renderer whether
// to skin at all, on the GPU or on the CPU, with how many bones per vertex
// and which blend shapes; bone matrices at once from m_Bones or as a job
// after the Animator's evaluation; the CPU deformation through the device's
// geometry jobs into the renderer's skinned vertex buffer. The cloth pass
// skins the renderers that drive a cloth into CPU memory and hands the
// vertices to the physics module.
//
// Threading: main thread; bone-matrix jobs and deformations run on the job
// system (inline when there is none). Ownership: every SkinMeshInfo made
// here is released by whoever consumes it (the geometry job, the GPU
// path or the cloth hand-over).
#include <vector>

#include "Runtime/Meshes/Skinning/SkinMeshInfo.h"

class GfxDevice;
class JobBatchDispatcher;
class SkinnedMeshRenderer;

// PrepareSkin flags.
enum SkinPrepareFlags : int
{
    kSkinNoVertexBuffer = 1 << 0, // do not set up the skinned vertex buffer
    kSkinToCPUBuffer = 1 << 1,    // deform into the renderer's CPU skin buffer
    kSkinAllowGPU = 1 << 3,
};
constexpr int kSkinRenderPassFlags = kSkinAllowGPU;
constexpr int kSkinClothPassFlags = kSkinToCPUBuffer;
constexpr int kSkinForClothFlags = kSkinNoVertexBuffer | kSkinToCPUBuffer;

// Null: nothing to skin this time.
SkinMeshInfo* PrepareSkin(GfxDevice& device, SkinnedMeshRenderer& renderer, int flags,
                          JobBatchDispatcher* dispatcher);
// GPU infos are skinned and released here; CPU infos fill records[count++].
void ScheduleSkinning(GfxDevice& device, SkinnedMeshRenderer& renderer, SkinMeshInfo* info, bool isLastGPUSkin,
                      GeometryJobData* records, int& count);
// renderPass: the renderers without cloth, through geometry jobs; else the
// cloth renderers, whose list (when given) receives the skinned ones.
void UpdateAllSkinnedMeshes(GfxDevice& device, bool renderPass, std::vector<SkinnedMeshRenderer*>* list = nullptr);
// The player loop's render pass, on the current device.
void UpdateAllSkinnedMeshesForRendering();
bool SkinMeshImmediate(GfxDevice& device, SkinnedMeshRenderer& renderer);
void SkinForCloth(GfxDevice& device, SkinnedMeshRenderer& renderer);
void PassSkinnedVerticesToCloth(SkinnedMeshRenderer& renderer, const SkinMeshInfo& info, bool first);
void FinishClothSkinning(GfxDevice& device, const std::vector<SkinnedMeshRenderer*>& list);
