#include "Runtime/Camera/Tests/RenderLoopTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Textures/TextureClasses.h"

namespace
{
class RenderLoopEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Mesh::RegisterClass();
        BuildSettings::RegisterClass();
        RegisterTextureClasses();
        InitializeClassRegistry();
        CreateMessageHandler();
        InitializeMessageForwarders();
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new RenderLoopEnvironment);
} // namespace

void MeshDeleter::operator()(Mesh* mesh) const { DeleteSingleObject(mesh); }

std::unique_ptr<Mesh, MeshDeleter> NewTestMesh(int subMeshes)
{
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemDefault));
    std::vector<Vector3f> positions(4, Vector3f(1, 2, 3));
    positions[3] = Vector3f(-1, -2, -3);
    mesh->SetVertices(positions.data(), 4);
    mesh->SetSubMeshCount(UInt32(subMeshes));
    const UInt32 triangle[3] = {0, 1, 3};
    for (int s = 0; s < subMeshes; ++s)
        mesh->SetIndices(triangle, 3, UInt32(s), kPrimitiveTriangles, 0);
    return std::unique_ptr<Mesh, MeshDeleter>(mesh);
}
