#pragma once
// The reflection-probe manager: the probes enabled on active game objects,
// in registration order, and the scene's default reflection (the cubemap
// the render settings hand over at awake, with its intensity). The
// deferred reflections pass draws the listed probes over the default
// reflection it draws first.
//
// It lives from the render settings' class start-up (CreateInstance) to
// their clean-up (DestroyInstance). Choosing probes per renderer and
// rendering realtime probes build on this list.
//
// Threading: main thread. Ownership: pointers to the object model's probes,
// which leave the list before they go away.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Shaders/Textures/HDRDecodeValues.h"

class ReflectionProbe;

class ReflectionProbes
{
public:
    ReflectionProbes() = default;
    ReflectionProbes(const ReflectionProbes&) = delete;
    ReflectionProbes& operator=(const ReflectionProbes&) = delete;

    static void CreateInstance();
    static void DestroyInstance();

    // Appends without a duplicate check (enabling never adds a probe twice).
    void AddProbe(ReflectionProbe& probe);
    // Unindexes the probe and takes it out of the list (the last probe
    // takes its place); nothing when it is not listed.
    void RemoveProbe(int probeInstanceID);
    const dynamic_array<ReflectionProbe*>& GetProbes() const { return m_Probes; }

    void SetDefaultReflection(int textureInstanceID, float intensity);
    // The default texture when it resolves, else the built-in black cube (0 when missing).
    int GetDefaultTextureInstanceID() const;
    // The default texture's decode values scaled by the default intensity.
    HDRDecodeValues GetDefaultHDRDecodeValues() const;

private:
    int m_DefaultTexture = 0;      // instance ID
    float m_DefaultIntensity = 1.0f;
    dynamic_array<ReflectionProbe*> m_Probes;
};

// The manager, or null outside its lifetime.
ReflectionProbes* GetReflectionProbesPtr();
ReflectionProbes& GetReflectionProbes();
