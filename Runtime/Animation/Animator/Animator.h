#pragma once
// Animator: the component that animates a game object's hierarchy from an
// animator controller (class 95, base DirectorPlayer). Here the class as the
// module registers it, with its class set-up (the renames of the constant
// blobs it reads and the table of curve attribute names) and the evaluation
// fence that readers of its pose synchronise on. Binding, evaluation and
// write-back belong to the Animator's own code.
//
// Threading: main thread; the fence is handed to the skinning jobs that
// read the pose.
#include "Runtime/Animation/Director/DirectorPlayer.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"

class Animator : public DirectorPlayer
{
public:
    static constexpr int kClassID = kClassID_Animator;

    Animator(MemLabelIdentifier label, int mode) : DirectorPlayer(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // The renames of the avatar and controller constants, of "StateConstant"
    // ("m_ID" is now "m_PathID"), and the curve attribute names.
    static void InitializeClass();
    // Empties the curve attribute names.
    static void CleanupClass();

    // A job that reads this Animator's pose depends on this fence and stores
    // its own fence here, so the next evaluation waits for it.
    JobFence& GetEvaluationFence() { return m_EvaluationFence; }
    // False: the Animator drives an optimized hierarchy without transforms.
    bool HasTransformHierarchy() const { return m_HasTransformHierarchy; }

private:
    JobFence m_EvaluationFence;
    bool m_HasTransformHierarchy = true;
};
