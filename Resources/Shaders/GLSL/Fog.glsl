// Fog by the render settings' law. The vertex stage passes the view depth
// (KX_TRANSFER_FOG, below); the fragment stage keeps the fraction of the
// surface's own colour that the fog lets through: linear (end - depth) /
// (end - start), exponential 2^(-depth d / ln 2) and exponential squared
// 2^(-(depth d / sqrt(ln 2))^2), from "kyvex_FogParams" = (d / sqrt(ln 2),
// d / ln 2, -1 / (end - start), end / (end - start)).
// Without a fog keyword nothing is fogged.
#if defined(FOG_LINEAR) || defined(FOG_EXP) || defined(FOG_EXP2)
#define KX_FOG 1
#endif

#define KX_FOG_DEPTH(viewPosition) (-(viewPosition).z)

// The view depth the vertex stage hands the fragment stage: KX_FOG_VARYINGS
// declares it (v_fogDepth), KX_TRANSFER_FOG(viewPosition) stores it; both
// are nothing without fog.
#ifdef KX_FOG
#define KX_FOG_VARYINGS KX_VARYING highp float v_fogDepth;
#define KX_TRANSFER_FOG(viewPosition) v_fogDepth = KX_FOG_DEPTH(viewPosition)
#else
#define KX_FOG_VARYINGS
#define KX_TRANSFER_FOG(viewPosition)
#endif

#if defined(FRAGMENT) && defined(KX_FOG)
uniform highp vec4 kyvex_FogParams;
uniform lowp vec4 kyvex_FogColor;

mediump float FogVisibility(highp float depth)
{
#if defined(FOG_LINEAR)
    return clamp(depth * kyvex_FogParams.z + kyvex_FogParams.w, 0.0, 1.0);
#elif defined(FOG_EXP)
    return clamp(exp2(-depth * kyvex_FogParams.y), 0.0, 1.0);
#else
    highp float x = depth * kyvex_FogParams.x;
    return clamp(exp2(-x * x), 0.0, 1.0);
#endif
}
#endif

// The colour seen through the fog, and what an additive pass adds through it
// (its light fades to nothing: the base pass already drew the fog colour).
#ifdef KX_FOG
#define KX_APPLY_FOG(color, depth) mix(kyvex_FogColor.rgb, (color), FogVisibility(depth))
#define KX_APPLY_FOG_TO_BLACK(color, depth) ((color) * FogVisibility(depth))
#else
#define KX_APPLY_FOG(color, depth) (color)
#define KX_APPLY_FOG_TO_BLACK(color, depth) (color)
#endif
