/*
 * Skins the visible renderers as a group, or one renderer on demand. PrepareSkin gathers what one
 * deformation needs into a SkinMeshInfo; the caller then deforms it for cloth or passes it to
 * ScheduleSkinning, which uses the GPU or records a device geometry job. UpdateAllSkinnedMeshes
 * makes one kind of pass per call: with renderPass false it takes renderers that have a cloth and
 * hands their vertices to physics, and with true it takes the others and fills their vertex
 * buffers. FinishClothSkinning copies the cloth renderers' CPU buffers into their vertex buffers
 * and updates their bounds.
 */
#include "Runtime/Renderers/SkinnedMeshUpdate.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "Runtime/Renderers/BoneMatrixJob.h"
#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Vertex-buffer modes the device gives meaning to.
constexpr uint32_t kSkinBufferCPU = 1, kSkinBufferCPUNoRenderer = 2, kSkinBufferGPU = 3;
constexpr int kStackRecords = 24;

// Onto the job system (through the dispatcher when given), or at once.
void ScheduleOrRun(JobBatchDispatcher* dispatcher, JobFence& fence, JobFunc function, void* data,
                   const JobFence& dependsOn)
{
    // Without a scheduler the dependency is finished first and the job runs on this thread. The
    // fence is then left untouched, which is why callers test HasGroup before they wait.
    if (!IsJobSchedulerCreated())
    {
        JobFence dependency = dependsOn;
        if (dependency.HasGroup())
            SyncJobFence(dependency);
        function(data);
        return;
    }
    if (dispatcher != nullptr)
        dispatcher->ScheduleJobDepends(fence, function, data, dependsOn);
    else
        ScheduleJobDepends(fence, function, data, dependsOn);
}

// Answers one more than the highest index whose weight is above the epsilon, not how many weights
// are. Weights 0, 50, 0 give 2, so index 0 is still processed and index 2 is left out. The search
// never goes past the stored weights or the mesh's channels.
int ActiveBlendShapeCount(const SkinnedMeshRenderer& renderer)
{
    const std::vector<float>& weights = renderer.GetBlendShapeWeights();
    const size_t m = std::min<size_t>(renderer.GetBlendShapeChannelCount(), weights.size());
    for (size_t i = m; i > 0; --i)
        if (weights[i - 1] > kBlendShapeWeightEpsilon)
            return int(i);
    return 0;
}

bool ShouldSkinOnGPU(GfxDevice& device, const SkinnedMeshRenderer& renderer)
{
    // A cloth needs the vertices in CPU memory, so it rules out the GPU, as do a missing pose
    // buffer, the player setting and a device without transform feedback.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return renderer.GetCloth() == nullptr && renderer.GetPoseBuffer() != nullptr && settings != nullptr &&
           settings->gpuSkinning && GetGpuCaps().hasTransformFeedback;
}

// The Animator path: the bone-matrix job after the Animator's evaluation;
// the Animator's fence then names this job, so its next evaluation waits.
bool ScheduleBoneMatrixJob(SkinnedMeshRenderer& renderer, SkinMeshInfo& info, JobBatchDispatcher* dispatcher)
{
    BoneMatrixJobData* data = renderer.CreateBoneMatrixJobData(info.skinMatrices, info.boneCount, true);
    if (data == nullptr)
        return false;
    IAnimation* animation = GetIAnimation();
    JobFence* evaluation = animation != nullptr ? animation->GetEvaluationFence(*renderer.GetCachedAnimator()) : nullptr;
    // Copied before the Animator's fence is overwritten below, because this job has to wait for
    // the evaluation that the old value names.
    const JobFence dependsOn = evaluation != nullptr ? *evaluation : JobFence();
    JobFence& fence = renderer.GetSkinMatrixFence();
    ScheduleOrRun(dispatcher, fence, GetBoneMatrixCallback(), data, dependsOn);
    if (evaluation != nullptr)
        *evaluation = fence;
    // The skinning step finds the fence here and can wait for the matrices before it reads them.
    info.skinMatrixFence = fence;
    return true;
}

void SetUpVertexBuffer(GfxDevice& device, SkinnedMeshRenderer& renderer, const SkinMeshInfo& info)
{
    VertexBuffer* buffer = renderer.GetSkinnedVertexBuffer();
    if (buffer == nullptr)
    {
        buffer = device.CreateVertexBuffer();
        renderer.SetSkinnedVertexBuffer(buffer);
        if (buffer == nullptr)
            return;
    }
    const uint32_t mode = info.onGPU ? kSkinBufferGPU : device.GetRenderer() == 0 ? kSkinBufferCPUNoRenderer : kSkinBufferCPU;
    // The buffer holds stream 0 only: 100 vertices with a stride of 32 bytes need 3200 bytes. It
    // is set up again only when its size or mode differs, so an unchanged mesh keeps its buffer
    // from frame to frame.
    const size_t size = size_t(info.vertexCount) * size_t(info.sourceStride);
    if (buffer->usage != mode || buffer->size != size)
        device.UpdateVertexBuffer(buffer, mode, 0, size, nullptr, 0);
}

void DeformJob(void* info) { DeformSkinnedMesh(*static_cast<SkinMeshInfo*>(info)); }
} // namespace

SkinMeshInfo* PrepareSkin(GfxDevice& device, SkinnedMeshRenderer& renderer, int flags, JobBatchDispatcher* dispatcher)
{
    // Cleared before any check, so a renderer that cannot be skinned is not tried again on account
    // of this flag.
    renderer.ClearNeedsSkin();
    Mesh* mesh = renderer.GetCachedMesh();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return nullptr;
    const int active = ActiveBlendShapeCount(renderer);
    int bones = int(mesh->GetBindPoses().size());
    bool applyBlendShapes = false, onGPU = false;
    if (bones >= 1)
    {
        if (!mesh->VerifyBoneIndices(bones))
        {
            renderer.LogBoneInfluenceMismatch();
            return nullptr;
        }
        // Without weights, or without any bone source, the mesh is handled as having no bones: it
        // can still be blended or copied.
        if (mesh->GetSkin().empty())
            bones = 0;
        else if (renderer.GetBones().empty() && renderer.GetSkeletonIndices().empty())
        {
            // Binding happens before the info is allocated, because its outcome decides how many
            // matrices are needed.
            renderer.BindToAnimator();
            if (renderer.GetSkeletonIndices().empty())
                bones = 0;
        }
    }
    if (bones >= 1)
    {
        applyBlendShapes = active > 0;
        // A single active blend shape keeps the work on the CPU, even when the caller allows the
        // GPU.
        onGPU = (flags & kSkinAllowGPU) != 0 && active == 0 && ShouldSkinOnGPU(device, renderer);
    }
    else
        applyBlendShapes = renderer.GetBlendShapeChannelCount() > 0;

    const int blendShapeCount = applyBlendShapes ? active : 0;
    SkinMeshInfo* info = AllocateSkinMeshInfo(bones, blendShapeCount);
    info->boneCount = bones;
    info->blendShapeCount = blendShapeCount;
    info->vertexCount = int(mesh->GetVertexCount());
    info->onGPU = onGPU;
    Transform* root = renderer.GetActualRootBone();
    if (bones >= 1)
    {
        info->bonesPerVertex = renderer.GetEffectiveBonesPerVertex();
        info->skinWeights = mesh->GetSkinInfluences(info->bonesPerVertex);
        Matrix4x4f rootMatrix;
        // The inverse leaves the root's scale out, to match the matrix without scale that
        // UpdateTransformInfo draws skinned meshes with. The two have to change together.
        if (root != nullptr)
            rootMatrix = root->GetWorldToLocalMatrixNoScale();
        else
            rootMatrix.SetIdentity();
        // The Animator path only schedules its matrices and does not use rootMatrix; the Transform
        // path has them finished on return.
        const bool matrices = renderer.GetBones().empty()
                                  ? ScheduleBoneMatrixJob(renderer, *info, dispatcher)
                                  : renderer.CalculateSkinMatrices(rootMatrix, info->skinMatrices, bones);
        if (!matrices)
        {
            // The info belongs to this function until it is returned, so a failure has to release
            // it here.
            ReleaseSkinMeshInfo(info);
            return nullptr;
        }
    }
    else if (renderer.GetCloth() != nullptr && root != nullptr && info->skinMatrices != nullptr)
    {
        // Only a copy without blend shapes has room for (and uses) this matrix.
        const Matrix3x3f rotationScale = root->GetWorldRotationAndScale();
        Matrix4x4f& m = info->skinMatrices[0];
        m.SetIdentity();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m.Get(r, c) = rotationScale.Get(r, c);
    }
    else
        info->skinMatrices = nullptr;
    if (applyBlendShapes && blendShapeCount > 0)
    {
        // The active count is never above the number of stored weights, so the copy stays inside
        // both arrays. The shapes themselves are borrowed from the mesh.
        std::copy(renderer.GetBlendShapeWeights().begin(), renderer.GetBlendShapeWeights().begin() + blendShapeCount,
                  info->blendWeights);
        info->blendShapes = &mesh->GetBlendShapeData();
    }
    const VertexData& vertices = mesh->GetVertexData();
    const StreamInfo& stream = vertices.GetStream(0);
    info->sourceVertices = vertices.GetDataPtr() + stream.offset;
    info->sourceStride = info->destinationStride = stream.stride;
    if ((flags & kSkinNoVertexBuffer) == 0)
        SetUpVertexBuffer(device, renderer, *info);
    if (onGPU)
    {
        // The GPU path ends here; the offsets and the CPU destination below are set for CPU
        // skinning only.
        info->gpuSkinBuffer = mesh->GetSkinBuffer(device, info->bonesPerVertex);
        return info;
    }
    const ChannelInfo& normal = vertices.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = vertices.GetChannel(kShaderChannelTangent);
    // Only stream 0 is copied, so a normal or tangent kept in another stream counts as absent.
    info->hasNormals = normal.IsValid() && normal.stream == 0;
    info->hasTangents = tangent.IsValid() && tangent.stream == 0;
    info->normalOffset = normal.offset;
    info->tangentOffset = tangent.offset;
    if ((flags & kSkinToCPUBuffer) != 0)
    {
        // The memory belongs to the renderer and outlives the info, which is how
        // FinishClothSkinning can still read it after the cloth pass has released its infos.
        dynamic_array<UInt8>& buffer = renderer.GetCPUSkinBuffer();
        buffer.resize_uninitialized(size_t(info->vertexCount) * size_t(info->destinationStride));
        info->destinationVertices = buffer.data();
    }
    return info;
}

void ScheduleSkinning(GfxDevice& device, SkinnedMeshRenderer& renderer, SkinMeshInfo* info, bool isLastGPUSkin,
                      GeometryJobData* records, int& count)
{
    // An earlier job may still be writing the same vertex buffer, and the renderer has room for
    // one fence only.
    renderer.WaitForGeometryJob();
    Mesh& mesh = *renderer.GetCachedMesh();
    if (info->onGPU)
    {
        // The matrices are uploaded on the next line, so the job that computes them must be done.
        if (info->skinMatrixFence.HasGroup())
            SyncJobFence(info->skinMatrixFence);
        device.UpdateSkinPoseBuffer(renderer.GetPoseBuffer(), info->skinMatrices, info->boneCount);
        MeshBuffers buffers;
        const uint32_t channels = mesh.GetVertexData().GetStream(0).channelMask;
        if (mesh.GetMeshBuffers(device, buffers, channels) && buffers.streamCount > 0)
        {
            GfxSkinSource source;
            source.vertices = buffers.streams[0].buffer;
            device.SkinOnGPU(source, info->gpuSkinBuffer, renderer.GetPoseBuffer(), renderer.GetSkinnedVertexBuffer(),
                             info->vertexCount, info->bonesPerVertex, channels, isLastGPUSkin);
        }
        device.GetFrameStats().AddSkinnedMesh(uint32_t(info->vertexCount));
        ReleaseSkinMeshInfo(info);
        return;
    }
    // The job reads the mesh's data after this function returns, so shared mesh data is acquired
    // for it. The info is not released on this path, as the record points into it.
    info->meshData = mesh.AcquireSharedMeshData();
    VertexBuffer* buffer = renderer.GetSkinnedVertexBuffer();
    // Records are filled without gaps, so with GPU renderers in the list the final count is lower
    // than the number of infos.
    GeometryJobData& record = records[count++];
    record = GeometryJobData();
    record.fence = device.CreateGeometryJobFence();
    record.output = &info->mapped;
    record.vertexBuffer = buffer;
    record.vertexSize = buffer != nullptr ? int32_t(buffer->size) : 0;
    renderer.SetGeometryJob(record.fence);
}

void UpdateAllSkinnedMeshes(GfxDevice& device, bool renderPass, std::vector<SkinnedMeshRenderer*>* list)
{
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<SkinMeshInfo*> infos;
    SkinMeshInfo* lastGPU = nullptr;
    {
        // The dispatcher lives only in this block, so it is gone before the geometry jobs are
        // scheduled below.
        std::optional<JobBatchDispatcher> dispatcher;
        if (IsJobSchedulerCreated())
            dispatcher.emplace(0, JobBatchDispatcher::kBatchSizeUnlimited);
        JobBatchDispatcher* batch = dispatcher ? &*dispatcher : nullptr;
        List<SkinnedMeshRenderer>& visible = SkinnedMeshRenderer::GetVisibleList();
        for (ListNode<SkinnedMeshRenderer>* node = visible.front(); node != nullptr && node != visible.end();
             node = node->GetNext())
        {
            SkinnedMeshRenderer& renderer = *node->GetData();
            // Skips renderers of the other pass: those with a cloth when rendering, those without
            // one in the cloth pass.
            if (renderPass != (renderer.GetCloth() == nullptr))
                continue;
            SkinMeshInfo* info = PrepareSkin(device, renderer, renderPass ? kSkinRenderPassFlags : kSkinClothPassFlags, batch);
            if (info == nullptr)
                continue;
            // Both arrays grow together, so an index names a renderer and its info.
            renderers.push_back(&renderer);
            infos.push_back(info);
            if (info->onGPU)
                lastGPU = info;
        }
        // Starts the batched bone-matrix jobs now, because the steps below depend on their
        // results.
        if (batch != nullptr)
            batch->KickJobs();

        if (!renderPass)
        {
            std::vector<JobFence> fences(infos.size());
            for (size_t i = 0; i < infos.size(); ++i)
                ScheduleOrRun(batch, fences[i], DeformJob, infos[i], JobFence());
            if (batch != nullptr)
                batch->KickJobs();
            for (size_t i = 0; i < infos.size(); ++i)
            {
                // A fence without a group belongs to a job that already ran on this thread.
                // Physics gets the vertices only after the wait, and the info is released last
                // because the call reads it.
                if (fences[i].HasGroup())
                    SyncJobFence(fences[i]);
                PassSkinnedVerticesToCloth(*renderers[i], *infos[i], false);
                ReleaseSkinMeshInfo(infos[i]);
            }
            if (list != nullptr)
                *list = renderers;
            return;
        }
    }
    GeometryJobData stackRecords[kStackRecords];
    std::vector<GeometryJobData> heapRecords;
    GeometryJobData* records = stackRecords;
    // Up to 24 renderers use the stack array; the 25th moves all records to the heap.
    if (infos.size() > size_t(kStackRecords))
    {
        heapRecords.resize(infos.size());
        records = heapRecords.data();
    }
    int count = 0;
    for (size_t i = 0; i < infos.size(); ++i)
        ScheduleSkinning(device, *renderers[i], infos[i], infos[i] == lastGPU, records, count);
    if (count > 0)
        device.ScheduleGeometryJobs(SkinGeometryJobCallback, records, count);
}

void UpdateAllSkinnedMeshesForRendering()
{
    if (IsGfxDevice() && GetGfxDevice().IsValidState())
        UpdateAllSkinnedMeshes(GetGfxDevice(), true);
}

bool SkinMeshImmediate(GfxDevice& device, SkinnedMeshRenderer& renderer)
{
    // Flags of 0 leave the GPU out and set up the vertex buffer, so the result arrives through one
    // geometry job. Its fence is stored in the renderer, and Render waits for it before drawing.
    SkinMeshInfo* info = PrepareSkin(device, renderer, 0, nullptr);
    if (info == nullptr)
        return false;
    GeometryJobData record;
    int count = 0;
    ScheduleSkinning(device, renderer, info, false, &record, count);
    if (count > 0)
        device.ScheduleGeometryJobs(SkinGeometryJobCallback, &record, count);
    return true;
}

void PassSkinnedVerticesToCloth(SkinnedMeshRenderer& renderer, const SkinMeshInfo& info, bool first)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || renderer.GetCloth() == nullptr)
        return;
    const uint8_t* vertices = info.destinationVertices;
    // Positions start at the beginning of the vertex; normals and tangents are passed as null when
    // stream 0 does not hold them.
    physics->UpdateClothFromSkinning(*renderer.GetCloth(), vertices, info.hasNormals ? vertices + info.normalOffset : nullptr,
                                     info.hasTangents ? vertices + info.tangentOffset : nullptr,
                                     info.destinationStride, first);
}

void SkinForCloth(GfxDevice& device, SkinnedMeshRenderer& renderer)
{
    if (renderer.GetCloth() == nullptr)
        return;
    SkinMeshInfo* info = PrepareSkin(device, renderer, kSkinForClothFlags, nullptr);
    if (info == nullptr)
        return;
    // Deforms on this thread, so the vertices are ready for the next call. It passes true for
    // first, where the per-frame pass gives false.
    DeformSkinnedMesh(*info);
    PassSkinnedVerticesToCloth(renderer, *info, true);
    ReleaseSkinMeshInfo(info);
}

void FinishClothSkinning(GfxDevice& device, const std::vector<SkinnedMeshRenderer*>& list)
{
    IPhysics* physics = GetIPhysics();
    for (SkinnedMeshRenderer* renderer : list)
    {
        dynamic_array<UInt8>& cpu = renderer->GetCPUSkinBuffer();
        VertexBuffer* buffer = renderer->GetSkinnedVertexBuffer();
        if (cpu.empty() || buffer == nullptr)
            continue;
        // If the buffer cannot be mapped only the copy is skipped; the bounds below are still
        // updated. The copy is limited to the smaller of the two sizes.
        if (void* mapped = device.BeginVertexBufferWrite(buffer, 0, 0))
        {
            std::memcpy(mapped, cpu.data(), std::min<size_t>(cpu.size(), buffer->size));
            device.EndVertexBufferWrite(buffer, cpu.size());
        }
        float minimum[3], maximum[3];
        Transform* root = renderer->GetActualRootBone();
        if (physics == nullptr || renderer->GetCloth() == nullptr || root == nullptr ||
            !physics->GetClothBounds(*renderer->GetCloth(), minimum, maximum))
            continue;
        AABB local;
        // The cloth's bounds are turned from world space into the root bone's space, the one
        // m_AABB is kept in.
        TransformAABBByMatrix(MinMaxAABB(Vector3f(minimum[0], minimum[1], minimum[2]),
                                         Vector3f(maximum[0], maximum[1], maximum[2])).ToAABB(),
                              root->GetWorldToLocalMatrix(), local);
        // This also clears the dirty flag, so UpdateTransformInfo keeps the cloth's box instead of
        // replacing it with one made from the bones.
        renderer->SetLocalAABB(local);
        renderer->SetDirty();
    }
}
