#pragma once
// Shared fixtures of the mesh tests: the mesh class and a user class that
// records the mesh messages it receives, a recording physics module, and
// helpers that make, fill, write and read meshes.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Serialize/SerializedFile/TransferTarget.h"

// A named object that takes meshes' messages and records their names.
class MeshUserProbe : public NamedObject
{
public:
    static constexpr int kClassID = 1043;
    MeshUserProbe(MemLabelIdentifier label, int mode) : NamedObject(label, mode), node(this) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    ListNode<Object> node;
    std::vector<std::string> received;
};

// Records what the mesh asks of the physics module.
class RecordingPhysics : public IPhysics
{
public:
    void SetCapsuleHeight(Kyvex::Component&, float) override {}
    void* CreateKitMeshFromMesh(Mesh&, bool convex, const Matrix4x4f*, int) override;
    void* CreateKitMeshFromCookedData(bool convex, const void* bytes, size_t size) override;
    void ReleaseTriangleMesh(void* mesh) override { journal.push_back("release triangle"); }
    void ReleaseConvexMesh(void* mesh) override { journal.push_back("release convex"); }
    std::vector<std::string> journal;
    int handles = 0x100;
};

// Installs a recording physics module for the life of the scope.
struct ScopedPhysics
{
    RecordingPhysics physics;
    ScopedPhysics() { SetIPhysics(&physics); }
    ~ScopedPhysics() { SetIPhysics(nullptr); }
};

struct MeshDeleter
{
    void operator()(Mesh* mesh) const;
};
typedef std::unique_ptr<Mesh, MeshDeleter> MeshPtr;
MeshPtr NewMesh(const char* name = "Test");

// A mesh of `count` vertices on a line with normals, colours and UV0 and
// one triangle sub-mesh of the given indices.
MeshPtr NewFilledMesh(UInt32 count, const std::vector<UInt32>& triangles);

// The streamed record of the mesh (swap: the other byte order).
std::vector<UInt8> WriteMesh(Mesh& mesh, bool swap, UInt32 options = 0);
void ReadMesh(Mesh& mesh, const std::vector<UInt8>& bytes, bool swap, UInt32 options = 0);
// The record read by field name against the stored tree.
void SafeReadMesh(Mesh& mesh, const TypeTree& stored, const std::vector<UInt8>& bytes, UInt32 options = 0);

// Everything a round trip must keep, as text for readable failures.
std::string DescribeMesh(const Mesh& mesh);
