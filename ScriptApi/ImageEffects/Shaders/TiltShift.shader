Shader "Hidden/Tilt Shift" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _Blurred ("Blurred", 2D) = "white" {} }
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform lowp sampler2D _Blurred;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 0: band, 4 taps
  highp float mask = clamp(abs(uv.y * 2.0 - 1.0) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = texture(_MainTex, uv);
  for (int i = 0; i < 4; ++i) {
    highp float a = 6.2831853 * float(i) / 4.0;
    sum += texture(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  _glesFragColor = sum / 5.0;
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform lowp sampler2D _Blurred;
varying highp vec2 uv;
void main() {
  // pass 0: band, 4 taps
  highp float mask = clamp(abs(uv.y * 2.0 - 1.0) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = texture2D(_MainTex, uv);
  for (int i = 0; i < 4; ++i) {
    highp float a = 6.2831853 * float(i) / 4.0;
    sum += texture2D(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  gl_FragColor = sum / 5.0;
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform lowp sampler2D _Blurred;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 1: ellipse, 4 taps
  highp vec2 d = (uv - 0.5) * 2.0;
  highp float mask = clamp(dot(d, d) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = texture(_MainTex, uv);
  for (int i = 0; i < 4; ++i) {
    highp float a = 6.2831853 * float(i) / 4.0;
    sum += texture(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  _glesFragColor = sum / 5.0;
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform lowp sampler2D _Blurred;
varying highp vec2 uv;
void main() {
  // pass 1: ellipse, 4 taps
  highp vec2 d = (uv - 0.5) * 2.0;
  highp float mask = clamp(dot(d, d) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = texture2D(_MainTex, uv);
  for (int i = 0; i < 4; ++i) {
    highp float a = 6.2831853 * float(i) / 4.0;
    sum += texture2D(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  gl_FragColor = sum / 5.0;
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform lowp sampler2D _Blurred;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 2: band, 8 taps
  highp float mask = clamp(abs(uv.y * 2.0 - 1.0) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = texture(_MainTex, uv);
  for (int i = 0; i < 8; ++i) {
    highp float a = 6.2831853 * float(i) / 8.0;
    sum += texture(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  _glesFragColor = sum / 9.0;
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform lowp sampler2D _Blurred;
varying highp vec2 uv;
void main() {
  // pass 2: band, 8 taps
  highp float mask = clamp(abs(uv.y * 2.0 - 1.0) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = texture2D(_MainTex, uv);
  for (int i = 0; i < 8; ++i) {
    highp float a = 6.2831853 * float(i) / 8.0;
    sum += texture2D(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  gl_FragColor = sum / 9.0;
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform lowp sampler2D _Blurred;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 3: ellipse, 8 taps
  highp vec2 d = (uv - 0.5) * 2.0;
  highp float mask = clamp(dot(d, d) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = texture(_MainTex, uv);
  for (int i = 0; i < 8; ++i) {
    highp float a = 6.2831853 * float(i) / 8.0;
    sum += texture(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  _glesFragColor = sum / 9.0;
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform lowp sampler2D _Blurred;
varying highp vec2 uv;
void main() {
  // pass 3: ellipse, 8 taps
  highp vec2 d = (uv - 0.5) * 2.0;
  highp float mask = clamp(dot(d, d) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = texture2D(_MainTex, uv);
  for (int i = 0; i < 8; ++i) {
    highp float a = 6.2831853 * float(i) / 8.0;
    sum += texture2D(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  gl_FragColor = sum / 9.0;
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform lowp sampler2D _Blurred;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 4: band, 12 taps
  highp float mask = clamp(abs(uv.y * 2.0 - 1.0) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = texture(_MainTex, uv);
  for (int i = 0; i < 12; ++i) {
    highp float a = 6.2831853 * float(i) / 12.0;
    sum += texture(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  _glesFragColor = sum / 13.0;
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform lowp sampler2D _Blurred;
varying highp vec2 uv;
void main() {
  // pass 4: band, 12 taps
  highp float mask = clamp(abs(uv.y * 2.0 - 1.0) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = texture2D(_MainTex, uv);
  for (int i = 0; i < 12; ++i) {
    highp float a = 6.2831853 * float(i) / 12.0;
    sum += texture2D(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  gl_FragColor = sum / 13.0;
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform lowp sampler2D _Blurred;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 5: ellipse, 12 taps
  highp vec2 d = (uv - 0.5) * 2.0;
  highp float mask = clamp(dot(d, d) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = texture(_MainTex, uv);
  for (int i = 0; i < 12; ++i) {
    highp float a = 6.2831853 * float(i) / 12.0;
    sum += texture(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  _glesFragColor = sum / 13.0;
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform lowp sampler2D _Blurred;
varying highp vec2 uv;
void main() {
  // pass 5: ellipse, 12 taps
  highp vec2 d = (uv - 0.5) * 2.0;
  highp float mask = clamp(dot(d, d) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = texture2D(_MainTex, uv);
  for (int i = 0; i < 12; ++i) {
    highp float a = 6.2831853 * float(i) / 12.0;
    sum += texture2D(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  gl_FragColor = sum / 13.0;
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform lowp sampler2D _Blurred;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
  // pass 6: the downsampled blur over the sharp image
  highp float mask = clamp(abs(uv.y * 2.0 - 1.0) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  _glesFragColor = mix(texture(_MainTex, uv), texture(_Blurred, uv), mask);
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform lowp sampler2D _Blurred;
varying highp vec2 uv;
void main() {
  // pass 6: the downsampled blur over the sharp image
  highp float mask = clamp(abs(uv.y * 2.0 - 1.0) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  gl_FragColor = mix(texture2D(_MainTex, uv), texture2D(_Blurred, uv), mask);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
