#pragma once
// Bone matrices of a skinned renderer bound to an Animator's skeleton: the
// record a bone-matrix job works on, and the job function the animation
// module registers. Skinning schedules the function on a record after the
// Animator's evaluation fence (or calls it at once on the main thread after
// waiting for that fence).
//
// Threading: the callback runs on a job thread or the main thread; it reads
// the Animator's evaluated pose and the record, writes `output`, and frees
// the record. Registration happens on the main thread at start-up.
// Ownership: the record is allocated with kMemSkinning by its creator and
// freed by the callback, which also releases the shared-data reference.
#include <cstdint>

namespace Kyvex
{
class Component;
}
class Matrix4x4f;
class SharedMeshData;

struct BoneMatrixJobData
{
    Kyvex::Component* animator = nullptr;    // not owned
    const uint16_t* skeletonIndices = nullptr; // `count` skeleton bone indices; owned by the renderer
    uint32_t rootIndex = 0;                  // skeleton index the matrices are relative to
    int count = 0;
    SharedMeshData* sharedData = nullptr;    // counted reference: multiply its bind poses in; may be null
    Matrix4x4f* output = nullptr;            // `count` matrices
};

// The job function: output[i] = pose(skeletonIndices[i]) relative to the
// rotation and translation of pose(rootIndex), times bind pose i when
// sharedData is set; then releases sharedData and frees the record.
using BoneMatrixCallback = void (*)(void* boneMatrixJobData);

// The animation module's callback; null while no module set one.
inline BoneMatrixCallback& BoneMatrixCallbackSlot()
{
    static BoneMatrixCallback callback = nullptr;
    return callback;
}
inline BoneMatrixCallback GetBoneMatrixCallback() { return BoneMatrixCallbackSlot(); }
inline void SetBoneMatrixCallback(BoneMatrixCallback callback) { BoneMatrixCallbackSlot() = callback; }
