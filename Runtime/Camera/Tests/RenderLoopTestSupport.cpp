/*
 * Registers the engine classes these tests use and builds small meshes for them. The environment
 * object is added to Google Test by a namespace-scope initializer, so its SetUp runs before the
 * first test and its TearDown after the last. NewTestMesh creates a Mesh by class ID, which relies
 * on that SetUp having registered the class, and MeshDeleter gives the mesh back to the object
 * system.
 */
#include "Runtime/Camera/Tests/RenderLoopTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/TextAsset.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderAssetModule.h"
#include "Runtime/Shaders/Textures/TextureClasses.h"

namespace
{
// The object model with game objects, transforms, meshes, renderers,
// materials, shaders, textures and the camera classes (the render manager
// lives from here to the end of the run).
class RenderLoopEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Kyvex::GameObject::RegisterClass();
        Transform::RegisterClass();
        Mesh::RegisterClass();
        Kyvex::Material::RegisterClass();
        RegisterClassCallbacks(TextAsset::kClassID, TextAsset::RegisterClass, nullptr, nullptr, nullptr);
        RegisterShaderAssetClasses();
        RegisterTextureClasses();
        RegisterRendererClasses();
        RegisterCameraClasses();
        RegisterLightingClasses();
        RegisterCameraTestClasses();
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        InitializeClassRegistry();
        CreateMessageHandler();
        CallClassInitCallbacks();
        RegisterCameraTestMessages();
        CallClassPostInitCallbacks();
        InitializeMessageForwarders();
        InstallMeshRendererBatchingServices();
    }
    void TearDown() override { CallClassCleanupCallbacks(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new RenderLoopEnvironment);
} // namespace

void MeshDeleter::operator()(Mesh* mesh) const { DeleteSingleObject(mesh); }

std::unique_ptr<Mesh, MeshDeleter> NewTestMesh(int subMeshes)
{
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemDefault));
    // Three corners share (1, 2, 3) and the last is its mirror image, so the positions span -1 to
    // 1, -2 to 2 and -3 to 3 around the origin.
    std::vector<Vector3f> positions(4, Vector3f(1, 2, 3));
    positions[3] = Vector3f(-1, -2, -3);
    mesh->SetVertices(positions.data(), 4);
    mesh->SetSubMeshCount(UInt32(subMeshes));
    const UInt32 triangle[3] = {0, 1, 3};
    // The submeshes get the same triangle, whose indices 0, 1 and 3 touch both distinct positions.
    // With a count of zero the loop sets no indices.
    for (int s = 0; s < subMeshes; ++s)
        mesh->SetIndices(triangle, 3, UInt32(s), kPrimitiveTriangles, 0);
    return std::unique_ptr<Mesh, MeshDeleter>(mesh);
}
