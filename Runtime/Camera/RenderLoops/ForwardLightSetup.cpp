/*
 * Resets the shadow keywords of a keyword set, and decides whether two light sets are alike enough
 * for two draws to share one set-up. Neither function keeps state beyond the keyword indices,
 * which are looked up on first use.
 */
#include "Runtime/Camera/RenderLoops/ForwardLightSetup.h"

#include <cmath>

#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
const char* const kShadowKeywords[] = {"SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT",
                                       "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};
} // namespace

void ResetShadowKeywords(ShaderKeywordSet& keywords)
{
    static const int off = GetOrCreateShaderKeyword("SHADOWS_OFF");
    static int others[6] = {-1, -1, -1, -1, -1, -1};
    for (int i = 0; i < 6; ++i)
    {
        if (others[i] < 0)
            others[i] = GetOrCreateShaderKeyword(kShadowKeywords[i]);
        keywords.Disable(others[i]);
    }
    keywords.Enable(off);
}

bool SameForwardLights(const ObjectLightSet& a, const ObjectLightSet& b)
{
    if (&a == &b)
        return true;
    if (a.mainLight != b.mainLight || a.pixelLightCount != b.pixelLightCount || a.vertexLightCount != b.vertexLightCount)
        return false;
    // The counts are known to match here, so one index runs through both lists. The same lights in
    // another order count as different.
    for (int i = 0; i < a.pixelLightCount + a.vertexLightCount; ++i)
        if (a.GetLights()[i] != b.GetLights()[i])
            return false;
    return std::fabs(a.lastPixelLightFade - b.lastPixelLightFade) <= 1e-6f &&
           std::fabs(a.lastVertexLightFade - b.lastVertexLightFade) <= 1e-6f;
}
