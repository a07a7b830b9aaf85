// Reads the stored record of a 60,000-vertex two-stream mesh (position,
// normal and tangent in one stream; colour and a UV set in the other) into a
// mesh, against a plain memcpy of the same bytes; and reads the level-2
// compressed record of the same mesh, whose cost is the decompression.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"

namespace
{
// At 60,000 vertices the indices go past 16 bits' comfortable half but still fit below 65,536; the
// index source here is 32-bit all the same.
constexpr UInt32 kVertexCount = 60000;

struct MeshDeleter
{
    // Objects made with NewObject are handed back through DestroyAndFreeObject, so a MeshPtr must
    // not fall back to plain delete.
    void operator()(Mesh* mesh) const { DestroyAndFreeObject(mesh); }
};
typedef std::unique_ptr<Mesh, MeshDeleter> MeshPtr;

MeshPtr MakeMesh(int compression)
{
    MeshPtr mesh(NewObject<Mesh>(kMemDefault, 0));
    std::vector<Vector3f> positions(kVertexCount), normals(kVertexCount);
    std::vector<float> tangents(kVertexCount * 4), uvs(kVertexCount * 2);
    std::vector<ColorRGBA32> colors(kVertexCount);
    std::vector<UInt32> triangles;
    for (UInt32 v = 0; v < kVertexCount; ++v)
    {
        const float a = float(v) * 0.001f;
        // The points wind round a cylinder of radius 10 at 0.001 radians a step, while the height
        // climbs from 0 to 29.9 and restarts every 300 vertices.
        positions[v] = Vector3f(std::cos(a) * 10.0f, float(v % 300) * 0.1f, std::sin(a) * 10.0f);
        normals[v] = Vector3f(std::cos(a), 0.0f, std::sin(a));
        // The tangent is the direction of growing angle, at right angles to the normal. Component
        // 1 is not written and keeps the zero the vector was filled with.
        tangents[4 * v] = -std::sin(a);
        tangents[4 * v + 2] = std::cos(a);
        tangents[4 * v + 3] = 1.0f;
        uvs[2 * v] = float(v % 300) / 300.0f;
        // The integer division gives the row: vertex 700 is in row 2, so its second coordinate is
        // 0.01.
        uvs[2 * v + 1] = float(v / 300) / 200.0f;
        // The casts keep one byte each: vertex 1000 gives 232 and 3.
        colors[v] = ColorRGBA32(UInt8(v), UInt8(v >> 8), 128, 255);
        // The guard stops at vertex 59,997, the last one with two successors, which makes 59,998
        // overlapping triangles.
        if (v + 2 < kVertexCount)
            triangles.insert(triangles.end(), {v, v + 1, v + 2});
    }
    mesh->SetVertices(positions.data(), kVertexCount);
    mesh->SetNormals(normals.data(), kVertexCount);
    mesh->SetTangents(tangents.data(), kVertexCount);
    mesh->SetUv(0, uvs.data(), 2, kVertexCount);
    mesh->SetColors32(colors.data(), kVertexCount);
    mesh->SetIndices(triangles.data(), UInt32(triangles.size()), 0, kPrimitiveTriangles, 0);
    // This comes after the setters because it asks the mesh which channels it has. Count, channels
    // and formats are passed back as they are, so what changes is the split into two streams.
    mesh->ResizeVerticesWithLayout(kVertexCount, mesh->GetAvailableChannels(), mesh->GetAvailableChannels(),
                                   mesh->GetVertexData().GetChannelFormatsAndDimensions(), TwoStreamLayout());
    mesh->SetMeshCompression(UInt8(compression));
    return mesh;
}

std::vector<UInt8> Record(int compression)
{
    // The mesh lives just for this call; what leaves is the byte vector, returned after
    // CompleteWriting has ended the transfer.
    MeshPtr mesh = MakeMesh(compression);
    std::vector<UInt8> bytes;
    MemoryCacheWriter writer(bytes);
    StreamWriteTransfer transfer(0);
    transfer.SetupWrite(writer);
    mesh->TransferStreamWrite(transfer);
    transfer.CompleteWriting();
    return bytes;
}

void ReadRecord(benchmark::State& state, int compression)
{
    const std::vector<UInt8> bytes = Record(compression);
    // One mesh takes every read, so from the second iteration on the data lands in a mesh that has
    // already been filled.
    MeshPtr mesh(NewObject<Mesh>(kMemDefault, 0));
    for (auto _ : state)
    {
        MemoryCacheReader reader(bytes);
        StreamReadTransfer transfer(0);
        transfer.GetReader().InitRead(reader, 0, bytes.size());
        mesh->TransferStreamRead(transfer);
        transfer.GetReader().EndRead();
        benchmark::DoNotOptimize(mesh->GetVertexData().GetDataPtr());
    }
    // Checked once after the loop, so the check costs no measured time and looks at the state left
    // by the last read.
    if (mesh->GetVertexCount() != kVertexCount)
        state.SkipWithError("the record did not read back");
    // The rate counts record bytes. At level 2 that is the length of the compressed record, so its
    // bytes per second do not compare directly with the native figure.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_Native(benchmark::State& state) { ReadRecord(state, 0); }
void BM_Level2(benchmark::State& state) { ReadRecord(state, 2); }

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<UInt8> bytes = Record(0);
    std::vector<UInt8> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as observed, so the memcpy cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
}

BENCHMARK(BM_Native)->Name("MeshRead/Native");
BENCHMARK(BM_Memcpy)->Name("MeshRead/Memcpy");
BENCHMARK(BM_Level2)->Name("MeshRead/Level2");
BENCHMARK_MAIN();
