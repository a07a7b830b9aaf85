// The programs of "Water/Tiled Water" (TiledWater.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#if PASS == 0
#ifdef WATER_FLAT
#ifdef VERTEX
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _BaseColor;
void main() { kx_FragColor = vec4(_BaseColor.rgb * 1.0, 1.0); }
#endif
#endif
#ifdef WATER_REFLECTIVE
#ifdef VERTEX
KX_VARYING highp vec4 screenPosition;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screenPosition = gl_Position; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _BaseColor;
uniform lowp sampler2D _ReflectionTex;
KX_VARYING highp vec4 screenPosition;
void main() {
  highp vec2 uv = screenPosition.xy / screenPosition.w * 0.5 + 0.5;
  kx_FragColor = vec4(mix(_BaseColor.rgb * 1.0, KX_TEXTURE(_ReflectionTex, uv).rgb, 0.5), 1.0);
}
#endif
#endif
#endif
#if PASS == 1
#ifdef WATER_FLAT
#ifdef VERTEX
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _BaseColor;
void main() { kx_FragColor = vec4(_BaseColor.rgb * 0.75, 1.0); }
#endif
#endif
#ifdef WATER_REFLECTIVE
#ifdef VERTEX
KX_VARYING highp vec4 screenPosition;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screenPosition = gl_Position; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _BaseColor;
uniform lowp sampler2D _ReflectionTex;
KX_VARYING highp vec4 screenPosition;
void main() {
  highp vec2 uv = screenPosition.xy / screenPosition.w * 0.5 + 0.5;
  kx_FragColor = vec4(mix(_BaseColor.rgb * 0.75, KX_TEXTURE(_ReflectionTex, uv).rgb, 0.5), 1.0);
}
#endif
#endif
#endif
#if PASS == 2
#ifdef WATER_FLAT
#ifdef VERTEX
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _BaseColor;
void main() { kx_FragColor = vec4(_BaseColor.rgb * 0.5, 1.0); }
#endif
#endif
#ifdef WATER_REFLECTIVE
#ifdef VERTEX
KX_VARYING highp vec4 screenPosition;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screenPosition = gl_Position; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _BaseColor;
uniform lowp sampler2D _ReflectionTex;
KX_VARYING highp vec4 screenPosition;
void main() {
  highp vec2 uv = screenPosition.xy / screenPosition.w * 0.5 + 0.5;
  kx_FragColor = vec4(mix(_BaseColor.rgb * 0.5, KX_TEXTURE(_ReflectionTex, uv).rgb, 0.5), 1.0);
}
#endif
#endif
#endif
