#pragma once
// The native side of a script's culling group: the object a managed
// KyvexEngine.CullingGroup owns through its pointer field and the culling
// jobs read. It carries no spheres yet (scripts have no way to give it any),
// so for now it is only made and released; the sphere bounds, distance
// bands and state records join it with the culling of script spheres.
//
// Threading: made and destroyed on the main thread (a culling job may be
// reading it at any other time); a release reached on another thread is
// handed to the main thread by the owner. Ownership: the managed object.
#include <atomic>

class CullingGroup
{
public:
    CullingGroup();
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // Groups alive in the process (leak checks, diagnostics).
    static int GetLiveCount();

private:
    static std::atomic<int> s_LiveCount;
};
