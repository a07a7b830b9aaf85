#pragma once
// Fixtures of the skinned-mesh tests: an Animator stand-in (class 95) and
// an animation module fake that binds bone name hashes to skeleton indices
// and evaluates a pose on a job (its evaluation fence guards the pose); a
// physics fake that records the cloth hand-over; a fixture that installs a
// recording device and builds small skinned meshes.
#include <atomic>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/Renderers/BoneMatrixJob.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Player/ModuleInterfaces.h"

class FakeAnimator : public Kyvex::Component
{
public:
    static constexpr int kClassID = SkinnedMeshRenderer::kAnimatorClassID;
    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    // Skeleton bone k's pose (world matrix); written by the evaluation job.
    std::vector<Matrix4x4f> pose;
    JobFence evaluation;
};

// The animation module: a registry of custom bindings, skeleton binding by
// hash and the Animator's evaluation fence.
class FakeAnimation : public IAnimation
{
public:
    void RegisterAnimationBinding(int classID, int bindingType, IAnimationBinding* binding) override
    {
        registered[{classID, bindingType}] = binding;
    }
    // Hash h binds to skeleton index h; hashes at or above `boneCount` fail.
    bool BindBonesToSkeleton(Kyvex::Component&, const uint32_t* hashes, size_t count, uint16_t* indices) override;
    JobFence* GetEvaluationFence(Kyvex::Component& animator) override
    {
        return &static_cast<FakeAnimator&>(animator).evaluation;
    }
    // Writes pose[index] (root-relative, times bind pose i when given).
    static void BoneMatrices(void* data);
    std::map<std::pair<int, int>, IAnimationBinding*> registered;  // by (class ID, binding type)
    std::vector<std::vector<uint32_t>> bindCalls;
    uint32_t boneCount = 8;
};

class RecordingPhysics : public IPhysics
{
public:
    void SetCapsuleHeight(Kyvex::Component&, float) override {}
    void UpdateClothFromSkinning(Kyvex::Component& cloth, const void* positions, const void*, const void*, int,
                                 bool first) override
    {
        handed.push_back({&cloth, positions != nullptr, first});
    }
    bool GetClothBounds(Kyvex::Component&, float minimum[3], float maximum[3]) override
    {
        for (int i = 0; i < 3; ++i)
        {
            minimum[i] = -1.0f;
            maximum[i] = 1.0f;
        }
        return true;
    }
    struct Handed
    {
        Kyvex::Component* cloth;
        bool hasPositions;
        bool first;
    };
    std::vector<Handed> handed;
};

class SkinnedMeshTest : public RendererTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Three vertices (0,0,0), (1,0,0), (0,1,0) with normals +z, one
    // triangle, `bones` identity bind poses and every vertex on `boneIndex`
    // with weight 1; `channels` blend-shape channels of one frame each
    // (channel c, named "shape<c>" with the CRC-32 of that name as its hash,
    // moves vertex 0 by (c + 1, 0, 0) at full weight 100).
    Mesh& NewSkinnedMesh(int bones, int boneIndex, int channels = 0);
    // A renderer of `mesh` whose bones are new game objects at (4 b, 0, 0).
    SkinnedMeshRenderer& NewRenderer(Mesh& mesh, int bones);
    // The vertex buffer bytes of the renderer's skinned buffer, after its job.
    Vector3f SkinnedPosition(SkinnedMeshRenderer& renderer, int vertex);

    TestGfxDevice m_Device;
    FakeAnimation m_Animation;
    RecordingPhysics m_Physics;
};
