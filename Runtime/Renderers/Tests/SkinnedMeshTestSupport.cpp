/*
 * Fakes and builders that let skinning tests run with predictable numbers. SetUp installs a
 * device, an animation module, a physics module and a bone matrix callback as globals, and
 * TearDown takes them out again. A test builds a mesh, then a renderer with bones on it, lets the
 * renderer skin, and reads a vertex back from the fake device's buffer. When skinning goes through
 * an animator instead of bone transforms, BoneMatrices computes the matrices from the pose held in
 * the FakeAnimator.
 */
#include "Runtime/Renderers/Tests/SkinnedMeshTestSupport.h"

#include <cstring>

#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Player/Transform/Transform.h"

void FakeAnimator::RegisterClass()
{
    RegisterClassAfterBase<FakeAnimator, Kyvex::Component>("Animator", false);
}

// The call is recorded before the hashes are checked, so a failed bind shows up in bindCalls too.
// On failure the indices before the bad hash are already written: with boneCount 8, hashes {3, 9}
// store 3 and then return false.
bool FakeAnimation::BindBonesToSkeleton(Kyvex::Component&, const uint32_t* hashes, size_t count, uint16_t* indices)
{
    bindCalls.emplace_back(hashes, hashes + count);
    for (size_t i = 0; i < count; ++i)
    {
        if (hashes[i] >= boneCount)
            return false;
        indices[i] = uint16_t(hashes[i]);
    }
    return true;
}

// Takes ownership of the record: it drops the record's reference on the shared data and deletes
// the record, so the caller must not touch it afterwards.
void FakeAnimation::BoneMatrices(void* record)
{
    auto* data = static_cast<BoneMatrixJobData*>(record);
    const auto& animator = static_cast<const FakeAnimator&>(*data->animator);
    // A bone index past the end of the pose reads as identity, so an animator with an empty pose
    // yields plain bind poses.
    auto pose = [&](size_t k) {
        Matrix4x4f m;
        return k < animator.pose.size() ? animator.pose[k] : m.SetIdentity();
    };
    Matrix4x4f rootInverse;
    Matrix4x4f::InvertFull(pose(data->rootIndex), rootInverse);
    for (int i = 0; i < data->count; ++i)
    {
        // Multiplying by the inverse root pose makes the result root-relative. The bind pose is
        // indexed by mesh bone i, while the pose is indexed by skeleton bone.
        data->output[i] = rootInverse * pose(data->skeletonIndices[i]);
        if (data->sharedData != nullptr)
            data->output[i] = data->output[i] * data->sharedData->m_BindPose[size_t(i)];
    }
    if (data->sharedData != nullptr)
        data->sharedData->Release();
    KYVEX_DELETE(data, kMemSkinning);
}

void SkinnedMeshTest::SetUp()
{
    SetGfxDevice(&m_Device);
    SetIAnimation(&m_Animation);
    SetIPhysics(&m_Physics);
    SetBoneMatrixCallback(FakeAnimation::BoneMatrices);
}

void SkinnedMeshTest::TearDown()
{
    // The base fixture is torn down and the device's jobs are finished while the fakes are still
    // installed. The globals are then cleared in the reverse order of SetUp.
    RendererTest::TearDown();
    m_Device.WaitForAllGeometryJobs();
    SetBoneMatrixCallback(nullptr);
    SetIPhysics(nullptr);
    SetIAnimation(nullptr);
    SetGfxDevice(nullptr);
}

// boneIndex is not checked against bones, so a test can ask for a mesh whose weights point past
// its bind poses.
Mesh& SkinnedMeshTest::NewSkinnedMesh(int bones, int boneIndex, int channels)
{
    Mesh& mesh = NewMeshWithSubMeshes(1, "Skinned");
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.SetVertices(positions, 3);
    mesh.SetNormals(normals, 3);
    const UInt32 triangle[3] = {0, 1, 2};
    mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    mesh.SetBindPoses(std::vector<Matrix4x4f>(size_t(bones), identity));
    if (bones > 0)
    {
        std::vector<BoneInfluence> weights(3);
        for (BoneInfluence& w : weights)
        {
            w.weight[0] = 1.0f;
            w.boneIndex[0] = boneIndex;
        }
        mesh.SetBoneWeights(weights);
    }
    BlendShapeData& shapes = mesh.GetBlendShapeData();
    // Channel, shape and delta c share one index. Channel 1 uses shape 1, whose single delta (2,
    // 0, 0) is reached at weight 100.
    for (int c = 0; c < channels; ++c)
    {
        BlendShapeVertex delta;
        delta.vertex = Vector3f(float(c + 1), 0, 0);
        shapes.vertices.push_back(delta);
        MeshBlendShape shape;
        shape.firstVertex = UInt32(c);
        shape.vertexCount = 1;
        shapes.shapes.push_back(shape);
        shapes.fullWeights.push_back(100.0f);
        MeshBlendShapeChannel channel;
        channel.name = "shape" + std::to_string(c);
        channel.nameHash = CRC32End(CRC32Update(CRC32Begin(), channel.name.data(), channel.name.size()));
        channel.frameIndex = c;
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
    }
    return mesh;
}

SkinnedMeshRenderer& SkinnedMeshTest::NewRenderer(Mesh& mesh, int bones)
{
    auto& renderer = Get<SkinnedMeshRenderer>(NewGameObject("SkinnedMeshRenderer"));
    std::vector<PPtr<Transform>> transforms;
    for (int b = 0; b < bones; ++b)
    {
        auto& bone = *static_cast<Transform*>(NewGameObject(nullptr).QueryTransform());
        bone.SetLocalPosition(Vector3f(4.0f * float(b), 0, 0));
        transforms.emplace_back(&bone);
    }
    renderer.SetBones(transforms);
    renderer.SetQuality(1);
    renderer.SetMesh(&mesh);
    return renderer;
}

Vector3f SkinnedMeshTest::SkinnedPosition(SkinnedMeshRenderer& renderer, int vertex)
{
    renderer.WaitForGeometryJob();
    auto* buffer = static_cast<TestVertexBuffer*>(renderer.GetSkinnedVertexBuffer());
    // This value comes back when there is no buffer or it is too short for the vertex, and it
    // differs from the positions the tests expect.
    Vector3f p(-1, -1, -1);
    const uint32_t stride = renderer.GetCachedMesh()->GetVertexData().GetStream(0).stride;
    if (buffer != nullptr && buffer->contents.size() >= (vertex + 1) * stride)
        std::memcpy(&p, buffer->contents.data() + vertex * stride, 12);
    return p;
}
