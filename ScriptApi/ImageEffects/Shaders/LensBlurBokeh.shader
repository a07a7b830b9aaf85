Shader "Hidden/Lens Blur Bokeh" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES31
#ifdef VERTEX
#version 310 es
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
#version 310 es
precision highp float;
layout(binding = 1, offset = 0) uniform atomic_uint pointBuffer_counter;
layout(std430, binding = 1) buffer pointBuffer { highp float sprites[]; };
uniform highp sampler2D _MainTex;
uniform highp sampler2D _LowRez;
uniform highp float _SpawnHeuristic;
uniform highp vec4 _BokehParams;
in highp vec2 uv;
out highp vec4 _glesFragColor;
// A blurred pixel (amount above the cut-off) brighter than its blurred
// neighbourhood by more than a tenth of the threshold gives its excess to
// a sprite record: position, colour, size, 0 (seven floats); the image
// keeps the neighbourhood's colour there (source and target have one size).
void main() {
  highp vec4 c = texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0);
  highp vec4 low = texture(_LowRez, uv);
  highp float excess = dot(c.rgb - low.rgb, vec3(0.22, 0.707, 0.071));
  bool spawn = c.a > _SpawnHeuristic && excess > _BokehParams.z * 0.1;
  if (spawn) {
    uint index = atomicCounterIncrement(pointBuffer_counter);
    int at = int(index) * 7;
    if (at + 6 < sprites.length()) {
      sprites[at] = uv.x; sprites[at + 1] = uv.y;
      sprites[at + 2] = c.r - low.r; sprites[at + 3] = c.g - low.g; sprites[at + 4] = c.b - low.b;
      sprites[at + 5] = c.a; sprites[at + 6] = 0.0;
    }
  }
  _glesFragColor = vec4(spawn ? low.rgb : c.rgb, c.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES31" } }
 }
 Pass { ZTest Always Cull Off ZWrite Off Blend One One
  Program "vp" { SubProgram "gles3" { "!!GLES31
#ifdef VERTEX
#version 310 es
layout(std430, binding = 1) readonly buffer pointBuffer { highp float sprites[]; };
uniform highp vec4 _Screen;
uniform highp vec4 _BokehParams;
out highp vec3 colour;
// a sprite at half resolution
void main() {
  int at = gl_VertexID * 7;
  if (at + 6 >= sprites.length()) { gl_Position = vec4(2.0, 2.0, 2.0, 1.0); gl_PointSize = 1.0; colour = vec3(0.0); return; }
  gl_Position = vec4(sprites[at] * 2.0 - 1.0, sprites[at + 1] * 2.0 - 1.0, 0.0, 1.0);
  highp float size = max(1.0, sprites[at + 5] * _Screen.z * _BokehParams.x * 2.0);
  gl_PointSize = size;
  colour = vec3(sprites[at + 2], sprites[at + 3], sprites[at + 4]) * _BokehParams.y / (size * size);
}
#endif
#ifdef FRAGMENT
#version 310 es
precision highp float;
uniform highp sampler2D _MainTex;
in highp vec3 colour;
out highp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(colour * texture(_MainTex, gl_PointCoord).rgb, 0.0); }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES31" } }
 }
 Pass { ZTest Always Cull Off ZWrite Off Blend One One
  Program "vp" { SubProgram "gles3" { "!!GLES31
#ifdef VERTEX
#version 310 es
layout(std430, binding = 1) readonly buffer pointBuffer { highp float sprites[]; };
uniform highp vec4 _Screen;
uniform highp vec4 _BokehParams;
out highp vec3 colour;
// a sprite at full resolution
void main() {
  int at = gl_VertexID * 7;
  if (at + 6 >= sprites.length()) { gl_Position = vec4(2.0, 2.0, 2.0, 1.0); gl_PointSize = 1.0; colour = vec3(0.0); return; }
  gl_Position = vec4(sprites[at] * 2.0 - 1.0, sprites[at + 1] * 2.0 - 1.0, 0.0, 1.0);
  highp float size = max(1.0, sprites[at + 5] * _Screen.z * _BokehParams.x * 4.0);
  gl_PointSize = size;
  colour = vec3(sprites[at + 2], sprites[at + 3], sprites[at + 4]) * _BokehParams.y / (size * size);
}
#endif
#ifdef FRAGMENT
#version 310 es
precision highp float;
uniform highp sampler2D _MainTex;
in highp vec3 colour;
out highp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(colour * texture(_MainTex, gl_PointCoord).rgb, 0.0); }
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES31" } }
 }
}
}
