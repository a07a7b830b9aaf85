Shader "Hidden/Sun Shafts Composite" {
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
uniform highp sampler2D _MainTex;
uniform highp sampler2D _ColorBuffer;
uniform highp sampler2D _Skybox;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _BlurRadius4;
uniform highp vec4 _SunPosition;
uniform highp vec4 _SunThreshold;
uniform highp vec4 _SunColor;
// What is brighter than the threshold, fading out at the falloff radius
// around the sun's screen position.
in highp vec2 uv;
highp vec4 Bright(highp vec3 c) {
  highp float over = dot(max(c - _SunThreshold.rgb, vec3(0.0)), vec3(1.0));
  highp float dist = length(_SunPosition.xy - uv);
  highp float fall = clamp(_SunPosition.w - dist, 0.0, 1.0) / max(_SunPosition.w, 0.0001);
  return vec4(vec3(over * fall), 1.0);
}
out highp vec4 _glesFragColor;
void main() {
  // composite, screen blend of the shafts over the image
  highp vec4 c = texture(_MainTex, uv);
  highp vec4 s = clamp(texture(_ColorBuffer, uv) * _SunColor, 0.0, 1.0);
  _glesFragColor = vec4(vec3(1.0) - (vec3(1.0) - c.rgb) * (vec3(1.0) - s.rgb), c.a);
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
uniform highp sampler2D _MainTex;
uniform highp sampler2D _ColorBuffer;
uniform highp sampler2D _Skybox;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _BlurRadius4;
uniform highp vec4 _SunPosition;
uniform highp vec4 _SunThreshold;
uniform highp vec4 _SunColor;
// What is brighter than the threshold, fading out at the falloff radius
// around the sun's screen position.
varying highp vec2 uv;
highp vec4 Bright(highp vec3 c) {
  highp float over = dot(max(c - _SunThreshold.rgb, vec3(0.0)), vec3(1.0));
  highp float dist = length(_SunPosition.xy - uv);
  highp float fall = clamp(_SunPosition.w - dist, 0.0, 1.0) / max(_SunPosition.w, 0.0001);
  return vec4(vec3(over * fall), 1.0);
}
void main() {
  // composite, screen blend of the shafts over the image
  highp vec4 c = texture2D(_MainTex, uv);
  highp vec4 s = clamp(texture2D(_ColorBuffer, uv) * _SunColor, 0.0, 1.0);
  gl_FragColor = vec4(vec3(1.0) - (vec3(1.0) - c.rgb) * (vec3(1.0) - s.rgb), c.a);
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
uniform highp sampler2D _MainTex;
uniform highp sampler2D _ColorBuffer;
uniform highp sampler2D _Skybox;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _BlurRadius4;
uniform highp vec4 _SunPosition;
uniform highp vec4 _SunThreshold;
uniform highp vec4 _SunColor;
// What is brighter than the threshold, fading out at the falloff radius
// around the sun's screen position.
in highp vec2 uv;
highp vec4 Bright(highp vec3 c) {
  highp float over = dot(max(c - _SunThreshold.rgb, vec3(0.0)), vec3(1.0));
  highp float dist = length(_SunPosition.xy - uv);
  highp float fall = clamp(_SunPosition.w - dist, 0.0, 1.0) / max(_SunPosition.w, 0.0001);
  return vec4(vec3(over * fall), 1.0);
}
out highp vec4 _glesFragColor;
void main() {
  // radial blur: six taps stepping towards the sun
  highp vec2 step = (_SunPosition.xy - uv) * _BlurRadius4.xy;
  highp vec4 sum = vec4(0.0);
  highp vec2 p = uv;
  for (int i = 0; i < 6; ++i) {
    sum += texture(_MainTex, p);
    p += step;
  }
  _glesFragColor = sum / 6.0;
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
uniform highp sampler2D _MainTex;
uniform highp sampler2D _ColorBuffer;
uniform highp sampler2D _Skybox;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _BlurRadius4;
uniform highp vec4 _SunPosition;
uniform highp vec4 _SunThreshold;
uniform highp vec4 _SunColor;
// What is brighter than the threshold, fading out at the falloff radius
// around the sun's screen position.
varying highp vec2 uv;
highp vec4 Bright(highp vec3 c) {
  highp float over = dot(max(c - _SunThreshold.rgb, vec3(0.0)), vec3(1.0));
  highp float dist = length(_SunPosition.xy - uv);
  highp float fall = clamp(_SunPosition.w - dist, 0.0, 1.0) / max(_SunPosition.w, 0.0001);
  return vec4(vec3(over * fall), 1.0);
}
void main() {
  // radial blur: six taps stepping towards the sun
  highp vec2 step = (_SunPosition.xy - uv) * _BlurRadius4.xy;
  highp vec4 sum = vec4(0.0);
  highp vec2 p = uv;
  for (int i = 0; i < 6; ++i) {
    sum += texture2D(_MainTex, p);
    p += step;
  }
  gl_FragColor = sum / 6.0;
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
uniform highp sampler2D _MainTex;
uniform highp sampler2D _ColorBuffer;
uniform highp sampler2D _Skybox;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _BlurRadius4;
uniform highp vec4 _SunPosition;
uniform highp vec4 _SunThreshold;
uniform highp vec4 _SunColor;
// What is brighter than the threshold, fading out at the falloff radius
// around the sun's screen position.
in highp vec2 uv;
highp vec4 Bright(highp vec3 c) {
  highp float over = dot(max(c - _SunThreshold.rgb, vec3(0.0)), vec3(1.0));
  highp float dist = length(_SunPosition.xy - uv);
  highp float fall = clamp(_SunPosition.w - dist, 0.0, 1.0) / max(_SunPosition.w, 0.0001);
  return vec4(vec3(over * fall), 1.0);
}
out highp vec4 _glesFragColor;
void main() {
  // what is bright and far: the sky is where the depth reaches the far plane
  highp float depth = texture(_CameraDepthTexture, uv).r;
  highp vec4 c = texture(_MainTex, uv);
  _glesFragColor = depth >= 0.9999 ? Bright(c.rgb) : vec4(0.0, 0.0, 0.0, 1.0);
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
uniform highp sampler2D _MainTex;
uniform highp sampler2D _ColorBuffer;
uniform highp sampler2D _Skybox;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _BlurRadius4;
uniform highp vec4 _SunPosition;
uniform highp vec4 _SunThreshold;
uniform highp vec4 _SunColor;
// What is brighter than the threshold, fading out at the falloff radius
// around the sun's screen position.
varying highp vec2 uv;
highp vec4 Bright(highp vec3 c) {
  highp float over = dot(max(c - _SunThreshold.rgb, vec3(0.0)), vec3(1.0));
  highp float dist = length(_SunPosition.xy - uv);
  highp float fall = clamp(_SunPosition.w - dist, 0.0, 1.0) / max(_SunPosition.w, 0.0001);
  return vec4(vec3(over * fall), 1.0);
}
void main() {
  // what is bright and far: the sky is where the depth reaches the far plane
  highp float depth = texture2D(_CameraDepthTexture, uv).r;
  highp vec4 c = texture2D(_MainTex, uv);
  gl_FragColor = depth >= 0.9999 ? Bright(c.rgb) : vec4(0.0, 0.0, 0.0, 1.0);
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
uniform highp sampler2D _MainTex;
uniform highp sampler2D _ColorBuffer;
uniform highp sampler2D _Skybox;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _BlurRadius4;
uniform highp vec4 _SunPosition;
uniform highp vec4 _SunThreshold;
uniform highp vec4 _SunColor;
// What is brighter than the threshold, fading out at the falloff radius
// around the sun's screen position.
in highp vec2 uv;
highp vec4 Bright(highp vec3 c) {
  highp float over = dot(max(c - _SunThreshold.rgb, vec3(0.0)), vec3(1.0));
  highp float dist = length(_SunPosition.xy - uv);
  highp float fall = clamp(_SunPosition.w - dist, 0.0, 1.0) / max(_SunPosition.w, 0.0001);
  return vec4(vec3(over * fall), 1.0);
}
out highp vec4 _glesFragColor;
void main() {
  // what is bright and sky: where the image still shows the skybox
  highp vec3 c = texture(_MainTex, uv).rgb;
  highp vec3 sky = texture(_Skybox, uv).rgb;
  highp float same = 1.0 - clamp(dot(abs(c - sky), vec3(1.0)) * 8.0, 0.0, 1.0);
  _glesFragColor = Bright(c) * vec4(vec3(same), 1.0);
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
uniform highp sampler2D _MainTex;
uniform highp sampler2D _ColorBuffer;
uniform highp sampler2D _Skybox;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _BlurRadius4;
uniform highp vec4 _SunPosition;
uniform highp vec4 _SunThreshold;
uniform highp vec4 _SunColor;
// What is brighter than the threshold, fading out at the falloff radius
// around the sun's screen position.
varying highp vec2 uv;
highp vec4 Bright(highp vec3 c) {
  highp float over = dot(max(c - _SunThreshold.rgb, vec3(0.0)), vec3(1.0));
  highp float dist = length(_SunPosition.xy - uv);
  highp float fall = clamp(_SunPosition.w - dist, 0.0, 1.0) / max(_SunPosition.w, 0.0001);
  return vec4(vec3(over * fall), 1.0);
}
void main() {
  // what is bright and sky: where the image still shows the skybox
  highp vec3 c = texture2D(_MainTex, uv).rgb;
  highp vec3 sky = texture2D(_Skybox, uv).rgb;
  highp float same = 1.0 - clamp(dot(abs(c - sky), vec3(1.0)) * 8.0, 0.0, 1.0);
  gl_FragColor = Bright(c) * vec4(vec3(same), 1.0);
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
uniform highp sampler2D _MainTex;
uniform highp sampler2D _ColorBuffer;
uniform highp sampler2D _Skybox;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _BlurRadius4;
uniform highp vec4 _SunPosition;
uniform highp vec4 _SunThreshold;
uniform highp vec4 _SunColor;
// What is brighter than the threshold, fading out at the falloff radius
// around the sun's screen position.
in highp vec2 uv;
highp vec4 Bright(highp vec3 c) {
  highp float over = dot(max(c - _SunThreshold.rgb, vec3(0.0)), vec3(1.0));
  highp float dist = length(_SunPosition.xy - uv);
  highp float fall = clamp(_SunPosition.w - dist, 0.0, 1.0) / max(_SunPosition.w, 0.0001);
  return vec4(vec3(over * fall), 1.0);
}
out highp vec4 _glesFragColor;
void main() {
  // composite, additive
  highp vec4 c = texture(_MainTex, uv);
  highp vec4 s = texture(_ColorBuffer, uv) * _SunColor;
  _glesFragColor = vec4(c.rgb + s.rgb, c.a);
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
uniform highp sampler2D _MainTex;
uniform highp sampler2D _ColorBuffer;
uniform highp sampler2D _Skybox;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _BlurRadius4;
uniform highp vec4 _SunPosition;
uniform highp vec4 _SunThreshold;
uniform highp vec4 _SunColor;
// What is brighter than the threshold, fading out at the falloff radius
// around the sun's screen position.
varying highp vec2 uv;
highp vec4 Bright(highp vec3 c) {
  highp float over = dot(max(c - _SunThreshold.rgb, vec3(0.0)), vec3(1.0));
  highp float dist = length(_SunPosition.xy - uv);
  highp float fall = clamp(_SunPosition.w - dist, 0.0, 1.0) / max(_SunPosition.w, 0.0001);
  return vec4(vec3(over * fall), 1.0);
}
void main() {
  // composite, additive
  highp vec4 c = texture2D(_MainTex, uv);
  highp vec4 s = texture2D(_ColorBuffer, uv) * _SunColor;
  gl_FragColor = vec4(c.rgb + s.rgb, c.a);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
