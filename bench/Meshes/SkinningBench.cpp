// The CPU half of the skinning render pass: 64 renderers of 4,000 vertices
// (position, normal, tangent; 4 bones per vertex over 32 bones), each
// deformed into its own vertex buffer through the device's geometry jobs on
// 4 workers and the waiting main thread, against the same DeformSkinnedMesh
// calls in a serial loop.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Skinning/SkinMeshInfo.h"

namespace
{
// The stride of 40 is ten floats: three for position, three for the normal and four for the
// tangent. One renderer's vertices therefore take 160,000 bytes.
constexpr int kRenderers = 64, kVertices = 4000, kBones = 32, kStride = 40, kWorkers = 4;

struct SkinningScene
{
    SkinningScene()
    {
        source.resize(size_t(kVertices) * kStride);
        influences.resize(kVertices);
        for (int v = 0; v < kVertices; ++v)
        {
            float vertex[10] = {float(v % 17), float(v % 13) * 0.5f, float(v % 7), 0, 1, 0, 1, 0, 0, 1};
            std::memcpy(source.data() + size_t(v) * kStride, vertex, sizeof(vertex));
            for (int k = 0; k < 4; ++k)
            {
                // Four weights of 0.25 add up to 1, so the blend neither grows nor shrinks the
                // vertex.
                influences[size_t(v)].weight[k] = 0.25f;
                // Steps of 7 keep the four bones of a vertex distinct, the largest offset being 21
                // of 32. Vertex 30 uses bones 30, 5, 12 and 19.
                influences[size_t(v)].boneIndex[k] = (v + 7 * k) % kBones;
            }
        }
        bones.resize(kBones);
        for (int b = 0; b < kBones; ++b)
            bones[size_t(b)].SetTranslate(Vector3f(float(b), 0.5f, -float(b)));
        for (int r = 0; r < kRenderers; ++r)
        {
            VertexBuffer* buffer = device.CreateVertexBuffer();
            // Gives the buffer its size without supplying any data. The serial loop writes into
            // the contents without sizing them, so it relies on this having run.
            device.UpdateVertexBuffer(buffer, 1, 0, source.size(), nullptr, 0);
            buffers.push_back(buffer);
        }
    }
    // Builds the input of one deformation. The matrices are copied into the info, but weights and
    // vertices are just pointed at, so the scene's vectors must stay alive and unresized while it
    // is in use. The destination is left for the caller to settle.
    SkinMeshInfo* NewInfo() const
    {
        SkinMeshInfo* info = AllocateSkinMeshInfo(kBones, 0);
        std::memcpy(info->skinMatrices, bones.data(), sizeof(Matrix4x4f) * kBones);
        info->boneCount = kBones;
        info->bonesPerVertex = 4;
        info->skinWeights = influences.data();
        info->sourceVertices = source.data();
        info->sourceStride = info->destinationStride = kStride;
        // Byte offsets within the 40-byte vertex: the normal follows 12 bytes of position, and the
        // tangent follows 12 more of normal.
        info->normalOffset = 12;
        info->tangentOffset = 24;
        info->hasNormals = info->hasTangents = true;
        info->vertexCount = kVertices;
        return info;
    }

    TestGfxDevice device;
    std::vector<uint8_t> source;
    std::vector<BoneInfluence> influences;
    std::vector<Matrix4x4f> bones;
    std::vector<VertexBuffer*> buffers;
};

SkinningScene& Scene()
{
    // Built on the first call and then shared by both benchmarks, so setup happens once and both
    // deform the same data into the same buffers.
    static SkinningScene scene;
    return scene;
}

void BM_GeometryJobs(benchmark::State& state)
{
    CreateJobScheduler(kWorkers);
    SkinningScene& scene = Scene();
    // Sized before the loop, so the addresses given to the device hold until the waits are over.
    std::vector<GeometryJobData> records(kRenderers);
    for (auto _ : state)
    {
        for (int r = 0; r < kRenderers; ++r)
        {
            SkinMeshInfo* info = scene.NewInfo();
            GeometryJobData& record = records[size_t(r)];
            // Clears what the previous iteration left in the record before its fence and pointers
            // are set anew.
            record = GeometryJobData();
            record.fence = scene.device.CreateGeometryJobFence();
            // This points inside the info itself, so the info has to outlive the job's use of the
            // record.
            record.output = &info->mapped;
            record.vertexBuffer = scene.buffers[size_t(r)];
            record.vertexSize = int32_t(scene.source.size());
        }
        scene.device.ScheduleGeometryJobs(SkinGeometryJobCallback, records.data(), kRenderers);
        // The render pass waits in draw order; a job no worker has started
        // yet runs on the waiting main thread.
        for (const GeometryJobData& record : records)
            scene.device.WaitForGeometryJob(record.fence);
    }
    // Reached after every fence of the last iteration has been waited for, so no geometry job from
    // this loop is left over.
    DestroyJobScheduler();
}

void BM_SerialLoop(benchmark::State& state)
{
    SkinningScene& scene = Scene();
    for (auto _ : state)
        for (int r = 0; r < kRenderers; ++r)
        {
            SkinMeshInfo* info = scene.NewInfo();
            // No mapping or job here: the destination is the test buffer's own memory, set
            // directly before the call.
            info->destinationVertices = static_cast<TestVertexBuffer*>(scene.buffers[size_t(r)])->contents.data();
            DeformSkinnedMesh(*info);
            // The loop owns the info it asked for and releases it each time, so allocation and
            // release are part of the measured cost.
            ReleaseSkinMeshInfo(info);
        }
}
} // namespace

// Wall time is the measure because work done on the workers would not show in the main thread's
// CPU time.
BENCHMARK(BM_GeometryJobs)->Name("SkinRenderPass/GeometryJobs4Workers")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerialLoop)->Name("SkinRenderPass/SerialLoop")->UseRealTime()->Unit(benchmark::kMillisecond);
