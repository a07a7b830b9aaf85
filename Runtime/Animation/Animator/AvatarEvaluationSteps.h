#pragma once
// The humanoid steps of an Animator's frame: the avatar steps its
// evaluation job runs after the graph (the feet pivot, then root motion),
// the IK job and the human skeleton job of the pose pass, "OnAnimatorIK"
// per IK layer, and the humanoid part of the pose pass that ties them
// together. The update owns the passes; it calls these.
//
// Threading: the jobs run on workers, one Animator each, reading shared
// constants and writing only that Animator's records; SendAnimatorIK and
// RunHumanoidPosePass run on the main thread (the latter schedules the
// job groups and waits for each).
#include <vector>

#include <cstdint>

class Animator;

namespace avatarsteps
{
// The pose pass's steps it does not own: the pose write job of one Animator
// (skips an Animator whose pose-write-pending flag is clear, clears it
// otherwise), and the state machine behaviours' messages of a mask (true
// when a behaviour ran).
struct PosePassSteps
{
    void (*writePose)(Animator& animator) = nullptr;
    bool (*sendBehaviourMessages)(Animator& animator, uint32_t mask) = nullptr;
};

// After the graph's evaluation (worker): the controller parameters that
// clip curves drive take the evaluated values.
void ApplyCurveDrivenControllerValues(Animator& animator);
// Then, before the root-motion results: the feet pivot of a humanoid.
void ComputeFeetPivot(Animator& animator);
// Whether the evaluation carries root motion: a humanoid, an avatar with a
// root-motion bone, or bindings with root motion.
bool CarriesRootMotion(Animator& animator);
// After the root-motion results (worker): when the evaluation carries root
// motion, the avatar memory's m_AvatarX moved by it.
void IntegrateRootMotion(Animator& animator);
// The IK job (worker): the human pose retargeted, its goals cleared and the
// feet stabilised. Only the base layer's pose is handed on when the
// auxiliary pose is kept, a controller with more than one layer plays, or
// there is none.
void AvatarIKJob(Animator& animator);
// The human skeleton job (worker): while IK is pending, the human pose into
// the human and then the avatar skeleton pose (goals recomputed on the
// first pass).
void HumanSkeletonJob(Animator& animator);
// "OnAnimatorIK" with the layer index to the game object's components (when
// one handles it), then the behaviours' "OnStateIK", both with immediate
// destruction deferred and the Animator's kInIKCallback flag set.
void SendAnimatorIK(Animator& animator, int layer, const PosePassSteps& steps);
// Whether `layer` of one of the Animator's valid controller playables has
// an IK pass.
bool HasIKPass(Animator& animator, int layer);
// The humanoid part of the pose pass over `humans` (bound humanoid
// Animators whose workspace has first-pass and IK-pending set): the IK,
// human skeleton and pose write job groups; then for each layer below
// `layerCount`: "OnAnimatorIK" to every Animator with an IK pass on it,
// first-pass cleared and IK and pose write pending for exactly those, and
// the human skeleton and pose write job groups again.
void RunHumanoidPosePass(const std::vector<Animator*>& humans, int layerCount, const PosePassSteps& steps);
} // namespace avatarsteps
