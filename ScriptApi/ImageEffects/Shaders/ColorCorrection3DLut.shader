Shader "Hidden/Color Correction 3D Lookup" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp sampler3D _ClutTex;
uniform highp float _Scale;
uniform highp float _Offset;
// The table's eight nearest entries blended here, so that the result does
// not hang on how a device filters volume textures.
highp vec3 lookup(highp vec3 c) {
  highp float n = 0.5 / _Offset;
  highp vec3 p = clamp((c * _Scale + _Offset) * n - 0.5, 0.0, n - 1.0);
  highp vec3 f = min(floor(p), n - 2.0);
  highp vec3 t = p - f;
  ivec3 i = ivec3(f);
  highp vec3 c00 = mix(texelFetch(_ClutTex, i, 0).rgb, texelFetch(_ClutTex, i + ivec3(1, 0, 0), 0).rgb, t.x);
  highp vec3 c10 = mix(texelFetch(_ClutTex, i + ivec3(0, 1, 0), 0).rgb, texelFetch(_ClutTex, i + ivec3(1, 1, 0), 0).rgb, t.x);
  highp vec3 c01 = mix(texelFetch(_ClutTex, i + ivec3(0, 0, 1), 0).rgb, texelFetch(_ClutTex, i + ivec3(1, 0, 1), 0).rgb, t.x);
  highp vec3 c11 = mix(texelFetch(_ClutTex, i + ivec3(0, 1, 1), 0).rgb, texelFetch(_ClutTex, i + ivec3(1, 1, 1), 0).rgb, t.x);
  return mix(mix(c00, c10, t.y), mix(c01, c11, t.y), t.z);
}
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 0: gamma space
  lowp vec4 c = texture(_MainTex, uv);
  _glesFragColor = vec4(lookup(c.rgb), c.a);
}
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
varying highp vec2 uv;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
#extension GL_OES_texture_3D : require
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp sampler3D _ClutTex;
uniform highp float _Scale;
uniform highp float _Offset;
// The table's eight nearest entries blended here, so that the result does
// not hang on how a device filters volume textures.
highp vec3 lookup(highp vec3 c) {
  highp float n = 0.5 / _Offset;
  highp vec3 p = clamp((c * _Scale + _Offset) * n - 0.5, 0.0, n - 1.0);
  highp vec3 f = min(floor(p), n - 2.0);
  highp vec3 t = p - f;
  ivec3 i = ivec3(f);
  highp vec3 c00 = mix(texture3D(_ClutTex, (vec3(i) + 0.5) / n).rgb, texture3D(_ClutTex, (vec3(i + ivec3(1, 0, 0)) + 0.5) / n).rgb, t.x);
  highp vec3 c10 = mix(texture3D(_ClutTex, (vec3(i + ivec3(0, 1, 0)) + 0.5) / n).rgb, texture3D(_ClutTex, (vec3(i + ivec3(1, 1, 0)) + 0.5) / n).rgb, t.x);
  highp vec3 c01 = mix(texture3D(_ClutTex, (vec3(i + ivec3(0, 0, 1)) + 0.5) / n).rgb, texture3D(_ClutTex, (vec3(i + ivec3(1, 0, 1)) + 0.5) / n).rgb, t.x);
  highp vec3 c11 = mix(texture3D(_ClutTex, (vec3(i + ivec3(0, 1, 1)) + 0.5) / n).rgb, texture3D(_ClutTex, (vec3(i + ivec3(1, 1, 1)) + 0.5) / n).rgb, t.x);
  return mix(mix(c00, c10, t.y), mix(c01, c11, t.y), t.z);
}
varying highp vec2 uv;
void main() {
  // pass 0: gamma space
  lowp vec4 c = texture2D(_MainTex, uv);
  gl_FragColor = vec4(lookup(c.rgb), c.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
 Pass { ZTest Always Cull Off ZWrite Off 
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp sampler3D _ClutTex;
uniform highp float _Scale;
uniform highp float _Offset;
// The table's eight nearest entries blended here, so that the result does
// not hang on how a device filters volume textures.
highp vec3 lookup(highp vec3 c) {
  highp float n = 0.5 / _Offset;
  highp vec3 p = clamp((c * _Scale + _Offset) * n - 0.5, 0.0, n - 1.0);
  highp vec3 f = min(floor(p), n - 2.0);
  highp vec3 t = p - f;
  ivec3 i = ivec3(f);
  highp vec3 c00 = mix(texelFetch(_ClutTex, i, 0).rgb, texelFetch(_ClutTex, i + ivec3(1, 0, 0), 0).rgb, t.x);
  highp vec3 c10 = mix(texelFetch(_ClutTex, i + ivec3(0, 1, 0), 0).rgb, texelFetch(_ClutTex, i + ivec3(1, 1, 0), 0).rgb, t.x);
  highp vec3 c01 = mix(texelFetch(_ClutTex, i + ivec3(0, 0, 1), 0).rgb, texelFetch(_ClutTex, i + ivec3(1, 0, 1), 0).rgb, t.x);
  highp vec3 c11 = mix(texelFetch(_ClutTex, i + ivec3(0, 1, 1), 0).rgb, texelFetch(_ClutTex, i + ivec3(1, 1, 1), 0).rgb, t.x);
  return mix(mix(c00, c10, t.y), mix(c01, c11, t.y), t.z);
}
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 1: linear space, looked up in gamma space
  lowp vec4 c = texture(_MainTex, uv);
  highp vec3 graded = lookup(sqrt(c.rgb));
  _glesFragColor = vec4(graded * graded, c.a);
}
#endif
" } SubProgram "gles" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES
#ifdef VERTEX
uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
varying highp vec2 uv;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
#extension GL_OES_texture_3D : require
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp sampler3D _ClutTex;
uniform highp float _Scale;
uniform highp float _Offset;
// The table's eight nearest entries blended here, so that the result does
// not hang on how a device filters volume textures.
highp vec3 lookup(highp vec3 c) {
  highp float n = 0.5 / _Offset;
  highp vec3 p = clamp((c * _Scale + _Offset) * n - 0.5, 0.0, n - 1.0);
  highp vec3 f = min(floor(p), n - 2.0);
  highp vec3 t = p - f;
  ivec3 i = ivec3(f);
  highp vec3 c00 = mix(texture3D(_ClutTex, (vec3(i) + 0.5) / n).rgb, texture3D(_ClutTex, (vec3(i + ivec3(1, 0, 0)) + 0.5) / n).rgb, t.x);
  highp vec3 c10 = mix(texture3D(_ClutTex, (vec3(i + ivec3(0, 1, 0)) + 0.5) / n).rgb, texture3D(_ClutTex, (vec3(i + ivec3(1, 1, 0)) + 0.5) / n).rgb, t.x);
  highp vec3 c01 = mix(texture3D(_ClutTex, (vec3(i + ivec3(0, 0, 1)) + 0.5) / n).rgb, texture3D(_ClutTex, (vec3(i + ivec3(1, 0, 1)) + 0.5) / n).rgb, t.x);
  highp vec3 c11 = mix(texture3D(_ClutTex, (vec3(i + ivec3(0, 1, 1)) + 0.5) / n).rgb, texture3D(_ClutTex, (vec3(i + ivec3(1, 1, 1)) + 0.5) / n).rgb, t.x);
  return mix(mix(c00, c10, t.y), mix(c01, c11, t.y), t.z);
}
varying highp vec2 uv;
void main() {
  // pass 1: linear space, looked up in gamma space
  lowp vec4 c = texture2D(_MainTex, uv);
  highp vec3 graded = lookup(sqrt(c.rgb));
  gl_FragColor = vec4(graded * graded, c.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
