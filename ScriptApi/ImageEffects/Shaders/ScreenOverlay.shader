Shader "Hidden/Screen Overlay Blend" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _Overlay ("Overlay", 2D) = "grey" {} _Intensity ("Intensity", Float) = 1 }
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
uniform lowp sampler2D _Overlay;
uniform highp float _Intensity;
uniform highp vec4 _UV_Transform;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 0: additive
  lowp vec4 base = texture(_MainTex, uv);
  lowp vec4 overlay = texture(_Overlay, vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw)));
  _glesFragColor = vec4(clamp(base.rgb + overlay.rgb * _Intensity, 0.0, 1.0), base.a);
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
uniform lowp sampler2D _Overlay;
uniform highp float _Intensity;
uniform highp vec4 _UV_Transform;
varying highp vec2 uv;
void main() {
  // pass 0: additive
  lowp vec4 base = texture2D(_MainTex, uv);
  lowp vec4 overlay = texture2D(_Overlay, vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw)));
  gl_FragColor = vec4(clamp(base.rgb + overlay.rgb * _Intensity, 0.0, 1.0), base.a);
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
uniform lowp sampler2D _Overlay;
uniform highp float _Intensity;
uniform highp vec4 _UV_Transform;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 1: screen
  lowp vec4 base = texture(_MainTex, uv);
  lowp vec4 overlay = texture(_Overlay, vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw)));
  _glesFragColor = vec4(clamp(1.0 - (1.0 - base.rgb) * (1.0 - overlay.rgb * _Intensity), 0.0, 1.0), base.a);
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
uniform lowp sampler2D _Overlay;
uniform highp float _Intensity;
uniform highp vec4 _UV_Transform;
varying highp vec2 uv;
void main() {
  // pass 1: screen
  lowp vec4 base = texture2D(_MainTex, uv);
  lowp vec4 overlay = texture2D(_Overlay, vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw)));
  gl_FragColor = vec4(clamp(1.0 - (1.0 - base.rgb) * (1.0 - overlay.rgb * _Intensity), 0.0, 1.0), base.a);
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
uniform lowp sampler2D _Overlay;
uniform highp float _Intensity;
uniform highp vec4 _UV_Transform;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 2: multiply
  lowp vec4 base = texture(_MainTex, uv);
  lowp vec4 overlay = texture(_Overlay, vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw)));
  _glesFragColor = vec4(clamp(base.rgb * mix(vec3(1.0), overlay.rgb, _Intensity), 0.0, 1.0), base.a);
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
uniform lowp sampler2D _Overlay;
uniform highp float _Intensity;
uniform highp vec4 _UV_Transform;
varying highp vec2 uv;
void main() {
  // pass 2: multiply
  lowp vec4 base = texture2D(_MainTex, uv);
  lowp vec4 overlay = texture2D(_Overlay, vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw)));
  gl_FragColor = vec4(clamp(base.rgb * mix(vec3(1.0), overlay.rgb, _Intensity), 0.0, 1.0), base.a);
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
uniform lowp sampler2D _Overlay;
uniform highp float _Intensity;
uniform highp vec4 _UV_Transform;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 3: overlay
  lowp vec4 base = texture(_MainTex, uv);
  lowp vec4 overlay = texture(_Overlay, vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw)));
  _glesFragColor = vec4(clamp(mix(base.rgb, mix(2.0 * base.rgb * overlay.rgb, 1.0 - 2.0 * (1.0 - base.rgb) * (1.0 - overlay.rgb), step(0.5, base.rgb)), _Intensity), 0.0, 1.0), base.a);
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
uniform lowp sampler2D _Overlay;
uniform highp float _Intensity;
uniform highp vec4 _UV_Transform;
varying highp vec2 uv;
void main() {
  // pass 3: overlay
  lowp vec4 base = texture2D(_MainTex, uv);
  lowp vec4 overlay = texture2D(_Overlay, vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw)));
  gl_FragColor = vec4(clamp(mix(base.rgb, mix(2.0 * base.rgb * overlay.rgb, 1.0 - 2.0 * (1.0 - base.rgb) * (1.0 - overlay.rgb), step(0.5, base.rgb)), _Intensity), 0.0, 1.0), base.a);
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
uniform lowp sampler2D _Overlay;
uniform highp float _Intensity;
uniform highp vec4 _UV_Transform;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 4: alpha blend
  lowp vec4 base = texture(_MainTex, uv);
  lowp vec4 overlay = texture(_Overlay, vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw)));
  _glesFragColor = vec4(clamp(mix(base.rgb, overlay.rgb, overlay.a * _Intensity), 0.0, 1.0), base.a);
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
uniform lowp sampler2D _Overlay;
uniform highp float _Intensity;
uniform highp vec4 _UV_Transform;
varying highp vec2 uv;
void main() {
  // pass 4: alpha blend
  lowp vec4 base = texture2D(_MainTex, uv);
  lowp vec4 overlay = texture2D(_Overlay, vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw)));
  gl_FragColor = vec4(clamp(mix(base.rgb, overlay.rgb, overlay.a * _Intensity), 0.0, 1.0), base.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
