// The programs of "Water/Planar Water" (PlanarWater.shader),
// for OpenGL ES 3 and 2 alike: the horizon's colour (WATER_FLAT), the
// reflection (WATER_REFLECTIVE), or reflection and refraction half and
// half (WATER_REFRACTIVE).
#include "Effect.glsl"
#include "WaterSurface.glsl"
#ifdef FRAGMENT
#ifdef WATER_FLAT
uniform lowp vec4 _HorizonColor;
#else
uniform lowp sampler2D _ReflectionTex;
#endif
#ifdef WATER_REFRACTIVE
uniform lowp sampler2D _RefractionTex;
#endif
void main() {
#if defined(WATER_FLAT)
  kx_FragColor = vec4(_HorizonColor.rgb, 1.0);
#elif defined(WATER_REFLECTIVE)
  kx_FragColor = vec4(KX_TEXTURE(_ReflectionTex, screenUV()).rgb, 1.0);
#else
  highp vec2 uv = screenUV();
  kx_FragColor = vec4(mix(KX_TEXTURE(_RefractionTex, uv).rgb, KX_TEXTURE(_ReflectionTex, uv).rgb, 0.5), 1.0);
#endif
}
#endif
