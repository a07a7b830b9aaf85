#include "Runtime/Lighting/ReflectionProbes.h"

#include <algorithm>

#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
ReflectionProbes* gReflectionProbes = nullptr;

Texture* ResolveTexture(int instanceID)
{
    PPtr<Texture> texture;
    texture.SetInstanceID(instanceID);
    return texture.Resolve();
}
} // namespace

void ReflectionProbes::CreateInstance()
{
    if (gReflectionProbes == nullptr)
        gReflectionProbes = new ReflectionProbes;
}

void ReflectionProbes::DestroyInstance()
{
    delete gReflectionProbes;
    gReflectionProbes = nullptr;
}

ReflectionProbes* GetReflectionProbesPtr() { return gReflectionProbes; }

ReflectionProbes& GetReflectionProbes()
{
    ReflectionProbes::CreateInstance();
    return *gReflectionProbes;
}

void ReflectionProbes::AddProbe(ReflectionProbe& probe) { m_Probes.push_back(&probe); }

void ReflectionProbes::RemoveProbe(int probeInstanceID)
{
    const auto found = std::find_if(m_Probes.begin(), m_Probes.end(), [&](const ReflectionProbe* probe) {
        return probe->GetInstanceID() == probeInstanceID;
    });
    if (found == m_Probes.end())
        return;
    (*found)->SetIndex(-1);
    *found = m_Probes.back();
    m_Probes.pop_back();
}

void ReflectionProbes::SetDefaultReflection(int textureInstanceID, float intensity)
{
    m_DefaultTexture = textureInstanceID;
    m_DefaultIntensity = intensity;
}

int ReflectionProbes::GetDefaultTextureInstanceID() const
{
    if (const Texture* texture = ResolveTexture(m_DefaultTexture))
        return texture->GetInstanceID();
    const Cubemap* black = GetBuiltinBlackCubeTexture();
    return black != nullptr ? black->GetInstanceID() : 0;
}

HDRDecodeValues ReflectionProbes::GetDefaultHDRDecodeValues() const
{
    return GetTextureHDRDecodeValues(ResolveTexture(m_DefaultTexture), m_DefaultIntensity);
}
