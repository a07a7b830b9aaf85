// The programs of "Water/Tiled Water" (TiledWater.shader),
// for OpenGL ES 3 and 2 alike: the water's colour, darker at each lower
// level of detail (WATER_SHADE, which the passes give), flat
// (WATER_FLAT) or half and half with the reflection (WATER_REFLECTIVE).
#include "Effect.glsl"
#include "WaterSurface.glsl"
#ifdef FRAGMENT
uniform lowp vec4 _BaseColor;
#ifdef WATER_REFLECTIVE
uniform lowp sampler2D _ReflectionTex;
#endif
void main() {
  lowp vec3 water = _BaseColor.rgb * WATER_SHADE;
#ifdef WATER_REFLECTIVE
  water = mix(water, KX_TEXTURE(_ReflectionTex, screenUV()).rgb, 0.5);
#endif
  kx_FragColor = vec4(water, 1.0);
}
#endif
