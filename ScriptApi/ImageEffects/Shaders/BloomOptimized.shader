Shader "Hidden/Fast Bloom" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _Bloom ("Bloom", 2D) = "black" {} }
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
uniform highp vec4 _MainTex_TexelSize;
uniform lowp sampler2D _Bloom;
uniform highp vec4 _Parameter;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 0: the bloom added by the intensity
  lowp vec4 c = texture(_MainTex, uv);
  _glesFragColor = vec4(c.rgb + texture(_Bloom, uv).rgb * _Parameter.w, c.a);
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
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform lowp sampler2D _Bloom;
uniform highp vec4 _Parameter;
varying highp vec2 uv;
void main() {
  // pass 0: the bloom added by the intensity
  lowp vec4 c = texture2D(_MainTex, uv);
  gl_FragColor = vec4(c.rgb + texture2D(_Bloom, uv).rgb * _Parameter.w, c.a);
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
uniform highp vec4 _MainTex_TexelSize;
uniform lowp sampler2D _Bloom;
uniform highp vec4 _Parameter;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 1: threshold and downsample
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  lowp vec4 c = (texture(_MainTex, uv + o) + texture(_MainTex, uv - o) + texture(_MainTex, uv + vec2(o.x, -o.y)) + texture(_MainTex, uv - vec2(o.x, -o.y))) * 0.25;
  _glesFragColor = max(c - _Parameter.z, vec4(0.0));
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
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform lowp sampler2D _Bloom;
uniform highp vec4 _Parameter;
varying highp vec2 uv;
void main() {
  // pass 1: threshold and downsample
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  lowp vec4 c = (texture2D(_MainTex, uv + o) + texture2D(_MainTex, uv - o) + texture2D(_MainTex, uv + vec2(o.x, -o.y)) + texture2D(_MainTex, uv - vec2(o.x, -o.y))) * 0.25;
  gl_FragColor = max(c - _Parameter.z, vec4(0.0));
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
uniform highp vec4 _MainTex_TexelSize;
uniform lowp sampler2D _Bloom;
uniform highp vec4 _Parameter;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  const float weights[7] = float[7](0.0205, 0.0855, 0.232, 0.324, 0.232, 0.0855, 0.0205);
  highp vec2 step = vec2(0.0, 1.0) * _MainTex_TexelSize.xy * _Parameter.x;
  lowp vec4 sum = vec4(0.0);
  for (int i = 0; i < 7; ++i)
    sum += texture(_MainTex, uv + step * float(i - 3)) * weights[i];
  _glesFragColor = sum;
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
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform lowp sampler2D _Bloom;
uniform highp vec4 _Parameter;
varying highp vec2 uv;
void main() {
  float weights[7];
  weights[0] = 0.0205; weights[1] = 0.0855; weights[2] = 0.232; weights[3] = 0.324; weights[4] = 0.232; weights[5] = 0.0855; weights[6] = 0.0205;
  highp vec2 step = vec2(0.0, 1.0) * _MainTex_TexelSize.xy * _Parameter.x;
  lowp vec4 sum = vec4(0.0);
  for (int i = 0; i < 7; ++i)
    sum += texture2D(_MainTex, uv + step * float(i - 3)) * weights[i];
  gl_FragColor = sum;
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
uniform highp vec4 _MainTex_TexelSize;
uniform lowp sampler2D _Bloom;
uniform highp vec4 _Parameter;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  const float weights[7] = float[7](0.0205, 0.0855, 0.232, 0.324, 0.232, 0.0855, 0.0205);
  highp vec2 step = vec2(1.0, 0.0) * _MainTex_TexelSize.xy * _Parameter.x;
  lowp vec4 sum = vec4(0.0);
  for (int i = 0; i < 7; ++i)
    sum += texture(_MainTex, uv + step * float(i - 3)) * weights[i];
  _glesFragColor = sum;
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
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform lowp sampler2D _Bloom;
uniform highp vec4 _Parameter;
varying highp vec2 uv;
void main() {
  float weights[7];
  weights[0] = 0.0205; weights[1] = 0.0855; weights[2] = 0.232; weights[3] = 0.324; weights[4] = 0.232; weights[5] = 0.0855; weights[6] = 0.0205;
  highp vec2 step = vec2(1.0, 0.0) * _MainTex_TexelSize.xy * _Parameter.x;
  lowp vec4 sum = vec4(0.0);
  for (int i = 0; i < 7; ++i)
    sum += texture2D(_MainTex, uv + step * float(i - 3)) * weights[i];
  gl_FragColor = sum;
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
uniform highp vec4 _MainTex_TexelSize;
uniform lowp sampler2D _Bloom;
uniform highp vec4 _Parameter;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  const float weights[5] = float[5](0.0625, 0.25, 0.375, 0.25, 0.0625);
  highp vec2 step = vec2(0.0, 1.0) * _MainTex_TexelSize.xy * _Parameter.x;
  lowp vec4 sum = vec4(0.0);
  for (int i = 0; i < 5; ++i)
    sum += texture(_MainTex, uv + step * float(i - 2)) * weights[i];
  _glesFragColor = sum;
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
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform lowp sampler2D _Bloom;
uniform highp vec4 _Parameter;
varying highp vec2 uv;
void main() {
  float weights[5];
  weights[0] = 0.0625; weights[1] = 0.25; weights[2] = 0.375; weights[3] = 0.25; weights[4] = 0.0625;
  highp vec2 step = vec2(0.0, 1.0) * _MainTex_TexelSize.xy * _Parameter.x;
  lowp vec4 sum = vec4(0.0);
  for (int i = 0; i < 5; ++i)
    sum += texture2D(_MainTex, uv + step * float(i - 2)) * weights[i];
  gl_FragColor = sum;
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
uniform highp vec4 _MainTex_TexelSize;
uniform lowp sampler2D _Bloom;
uniform highp vec4 _Parameter;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  const float weights[5] = float[5](0.0625, 0.25, 0.375, 0.25, 0.0625);
  highp vec2 step = vec2(1.0, 0.0) * _MainTex_TexelSize.xy * _Parameter.x;
  lowp vec4 sum = vec4(0.0);
  for (int i = 0; i < 5; ++i)
    sum += texture(_MainTex, uv + step * float(i - 2)) * weights[i];
  _glesFragColor = sum;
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
precision highp float;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform lowp sampler2D _Bloom;
uniform highp vec4 _Parameter;
varying highp vec2 uv;
void main() {
  float weights[5];
  weights[0] = 0.0625; weights[1] = 0.25; weights[2] = 0.375; weights[3] = 0.25; weights[4] = 0.0625;
  highp vec2 step = vec2(1.0, 0.0) * _MainTex_TexelSize.xy * _Parameter.x;
  lowp vec4 sum = vec4(0.0);
  for (int i = 0; i < 5; ++i)
    sum += texture2D(_MainTex, uv + step * float(i - 2)) * weights[i];
  gl_FragColor = sum;
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
