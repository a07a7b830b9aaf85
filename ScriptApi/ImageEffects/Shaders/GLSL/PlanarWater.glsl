// The programs of "Water/Planar Water" (PlanarWater.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#ifdef WATER_FLAT
#ifdef VERTEX
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _HorizonColor;
void main() { kx_FragColor = vec4(_HorizonColor.rgb, 1.0); }
#endif
#endif
#ifdef WATER_REFLECTIVE
#ifdef VERTEX
KX_VARYING highp vec4 screenPosition;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screenPosition = gl_Position; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _ReflectionTex;
KX_VARYING highp vec4 screenPosition;
void main() {
  highp vec2 uv = screenPosition.xy / screenPosition.w * 0.5 + 0.5;
  kx_FragColor = vec4(KX_TEXTURE(_ReflectionTex, uv).rgb, 1.0);
}
#endif
#endif
#ifdef WATER_REFRACTIVE
#ifdef VERTEX
KX_VARYING highp vec4 screenPosition;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screenPosition = gl_Position; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _ReflectionTex;
uniform lowp sampler2D _RefractionTex;
KX_VARYING highp vec4 screenPosition;
void main() {
  highp vec2 uv = screenPosition.xy / screenPosition.w * 0.5 + 0.5;
  lowp vec3 reflection = KX_TEXTURE(_ReflectionTex, uv).rgb;
  lowp vec3 refraction = KX_TEXTURE(_RefractionTex, uv).rgb;
  kx_FragColor = vec4(mix(refraction, reflection, 0.5), 1.0);
}
#endif
#endif
