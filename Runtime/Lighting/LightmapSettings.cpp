#include "Runtime/Lighting/LightmapSettings.h"

#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Lighting/LightProbes.h"

LightmapSettings& GetLightmapSettings()
{
    static LightmapSettings settings;
    return settings;
}

bool LightmapSettings::GetRendererProbeLighting(BaseRenderer& renderer, const Vector3f& position,
                                                SphericalHarmonicsL2& out) const
{
    const LightProbes* probes = lightProbes.Resolve();
    if (probes == nullptr || renderer.GetLightProbeUsage() != 1)
        return false;
    ProbeCellWeights weights;
    probes->InterpolateAt(position, renderer.ProbeCellHint(), indirectOutputScale, weights, out);
    return true;
}
