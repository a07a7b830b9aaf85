Shader "Hidden/Camera Motion Blur" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _NoiseTex ("Noise", 2D) = "grey" {} }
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
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
in highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0);
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += texture(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
out highp vec4 _glesFragColor;
void main() {
  // velocity in pixels from the depth and the previous view-projection,
  // scaled by the gain, none below the floor, at most the largest velocity
  highp float d = texture(_CameraDepthTexture, uv).r;
  highp vec4 clip = vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  highp vec4 previous = _ToPrevViewProjCombined * clip;
  previous /= previous.w;
  highp vec2 v = (clip.xy - previous.xy) * 0.5 * _MainTex_TexelSize.zw * _VelocityScale;
  highp float len = length(v);
  if (len < _MinVelocity) v = vec2(0.0);
  else if (len > _MaxVelocity) v *= _MaxVelocity / len;
  _glesFragColor = vec4(v, 0.0, 1.0);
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
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
varying highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy));
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += texture2D(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
void main() {
  // velocity in pixels from the depth and the previous view-projection,
  // scaled by the gain, none below the floor, at most the largest velocity
  highp float d = texture2D(_CameraDepthTexture, uv).r;
  highp vec4 clip = vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  highp vec4 previous = _ToPrevViewProjCombined * clip;
  previous /= previous.w;
  highp vec2 v = (clip.xy - previous.xy) * 0.5 * _MainTex_TexelSize.zw * _VelocityScale;
  highp float len = length(v);
  if (len < _MinVelocity) v = vec2(0.0);
  else if (len > _MaxVelocity) v *= _MaxVelocity / len;
  gl_FragColor = vec4(v, 0.0, 1.0);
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
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
in highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0);
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += texture(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
out highp vec4 _glesFragColor;
void main() {
  // the velocity buffer shown: |velocity| x scale over the largest velocity
  highp vec2 v = texture(_MainTex, uv).xy;
  _glesFragColor = vec4(abs(v) * _DisplayVelocityScale / max(_MaxVelocity, 1.0), 0.0, 1.0);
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
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
varying highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy));
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += texture2D(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
void main() {
  // the velocity buffer shown: |velocity| x scale over the largest velocity
  highp vec2 v = texture2D(_MainTex, uv).xy;
  gl_FragColor = vec4(abs(v) * _DisplayVelocityScale / max(_MaxVelocity, 1.0), 0.0, 1.0);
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
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
in highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0);
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += texture(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
out highp vec4 _glesFragColor;
void main() {
  // the largest velocity of the tile (K x K velocity texels around it)
  highp vec2 centre = uv * _MainTex_TexelSize.zw;
  highp float k = max(_MaxRadiusOrKInPaper, 1.0);
  highp vec2 corner = centre - vec2(k * 0.5);
  highp vec2 best = vec2(0.0);
  for (int j = 0; j < 10; ++j) {
    if (float(j) >= k) break;
    for (int i = 0; i < 10; ++i) {
      if (float(i) >= k) break;
      highp vec2 v = texture(_MainTex, (corner + vec2(float(i), float(j)) + 0.5) * _MainTex_TexelSize.xy).xy;
      if (dot(v, v) > dot(best, best)) best = v;
    }
  }
  _glesFragColor = vec4(best, 0.0, 1.0);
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
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
varying highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy));
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += texture2D(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
void main() {
  // the largest velocity of the tile (K x K velocity texels around it)
  highp vec2 centre = uv * _MainTex_TexelSize.zw;
  highp float k = max(_MaxRadiusOrKInPaper, 1.0);
  highp vec2 corner = centre - vec2(k * 0.5);
  highp vec2 best = vec2(0.0);
  for (int j = 0; j < 10; ++j) {
    if (float(j) >= k) break;
    for (int i = 0; i < 10; ++i) {
      if (float(i) >= k) break;
      highp vec2 v = texture2D(_MainTex, (corner + vec2(float(i), float(j)) + 0.5) * _MainTex_TexelSize.xy).xy;
      if (dot(v, v) > dot(best, best)) best = v;
    }
  }
  gl_FragColor = vec4(best, 0.0, 1.0);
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
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
in highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0);
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += texture(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
out highp vec4 _glesFragColor;
void main() {
  // the largest velocity of the 3 x 3 tiles around
  highp vec2 best = vec2(0.0);
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      highp vec2 v = texture(_MainTex, uv + vec2(float(i), float(j)) * _MainTex_TexelSize.xy).xy;
      if (dot(v, v) > dot(best, best)) best = v;
    }
  _glesFragColor = vec4(best, 0.0, 1.0);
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
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
varying highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy));
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += texture2D(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
void main() {
  // the largest velocity of the 3 x 3 tiles around
  highp vec2 best = vec2(0.0);
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      highp vec2 v = texture2D(_MainTex, uv + vec2(float(i), float(j)) * _MainTex_TexelSize.xy).xy;
      if (dot(v, v) > dot(best, best)) best = v;
    }
  gl_FragColor = vec4(best, 0.0, 1.0);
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
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
in highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0);
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += texture(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
out highp vec4 _glesFragColor;
void main() {
  // tiled blur: along the neighbourhood's largest velocity
  _glesFragColor = BlurAlong(texture(_NeighbourMaxTex, uv).xy, 0.0);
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
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
varying highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy));
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += texture2D(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
void main() {
  // tiled blur: along the neighbourhood's largest velocity
  gl_FragColor = BlurAlong(texture2D(_NeighbourMaxTex, uv).xy, 0.0);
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
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
in highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0);
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += texture(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
out highp vec4 _glesFragColor;
void main() {
  // per-pixel blur along the pixel's own velocity
  _glesFragColor = BlurAlong(texture(_VelTex, uv).xy, 0.0);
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
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
varying highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy));
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += texture2D(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
void main() {
  // per-pixel blur along the pixel's own velocity
  gl_FragColor = BlurAlong(texture2D(_VelTex, uv).xy, 0.0);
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
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
in highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0);
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += texture(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
out highp vec4 _glesFragColor;
void main() {
  // one camera-wide blur vector
  _glesFragColor = BlurAlong(_BlurDirectionPacked.xy + _BlurDirectionPacked.zw, 0.0);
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
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
varying highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy));
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += texture2D(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
void main() {
  // one camera-wide blur vector
  gl_FragColor = BlurAlong(_BlurDirectionPacked.xy + _BlurDirectionPacked.zw, 0.0);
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
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
in highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0);
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += texture(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
out highp vec4 _glesFragColor;
void main() {
  // tiled blur with the taps jittered by the noise
  highp float jitter = (texture(_NoiseTex, uv * 8.0).r - 0.5) * _NoiseAmount;
  _glesFragColor = BlurAlong(texture(_NeighbourMaxTex, uv).xy, jitter);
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
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp float _MaxVelocity;
uniform highp float _MaxRadiusOrKInPaper;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp float _NoiseAmount;
uniform highp float _DisplayVelocityScale;
uniform highp float _SoftZDistance;
uniform highp vec4 _BlurDirectionPacked;
varying highp vec2 uv;
// The image blurred along `v` (in pixels of the image): nine taps; the
// image's own texel, unfiltered, when the motion is below half a pixel
// (source and destination have one size).
highp vec4 BlurAlong(highp vec2 v, highp float jitter) {
  if (!(length(v) >= 0.5)) return texture2D(_MainTex, (floor(gl_FragCoord.xy) + 0.5) * abs(_MainTex_TexelSize.xy));
  highp vec2 step = v * _MainTex_TexelSize.xy / 8.0;
  highp vec4 sum = vec4(0.0);
  for (int i = -4; i <= 4; ++i)
    sum += texture2D(_MainTex, uv + step * (float(i) + jitter));
  return sum / 9.0;
}
void main() {
  // tiled blur with the taps jittered by the noise
  highp float jitter = (texture2D(_NoiseTex, uv * 8.0).r - 0.5) * _NoiseAmount;
  gl_FragColor = BlurAlong(texture2D(_NeighbourMaxTex, uv).xy, jitter);
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } SubProgram "gles" { "!!GLES" } }
 }
}
}
