// The programs of "Hidden/Sun Shafts Composite" (SunShaftsComposite.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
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
KX_VARYING highp vec2 uv;
highp vec4 Bright(highp vec3 c) {
  highp float over = dot(max(c - _SunThreshold.rgb, vec3(0.0)), vec3(1.0));
  highp float dist = length(_SunPosition.xy - uv);
  highp float fall = clamp(_SunPosition.w - dist, 0.0, 1.0) / max(_SunPosition.w, 0.0001);
  return vec4(vec3(over * fall), 1.0);
}
#if PASS == 0
void main() {
  // composite, screen blend of the shafts over the image
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp vec4 s = clamp(KX_TEXTURE(_ColorBuffer, uv) * _SunColor, 0.0, 1.0);
  kx_FragColor = vec4(vec3(1.0) - (vec3(1.0) - c.rgb) * (vec3(1.0) - s.rgb), c.a);
}
#elif PASS == 1
void main() {
  // radial blur: six taps stepping towards the sun
  highp vec2 step = (_SunPosition.xy - uv) * _BlurRadius4.xy;
  highp vec4 sum = vec4(0.0);
  highp vec2 p = uv;
  for (int i = 0; i < 6; ++i) {
    sum += KX_TEXTURE(_MainTex, p);
    p += step;
  }
  kx_FragColor = sum / 6.0;
}
#elif PASS == 2
void main() {
  // what is bright and far: the sky is where the depth reaches the far plane
  highp float depth = KX_TEXTURE(_CameraDepthTexture, uv).r;
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  kx_FragColor = depth >= 0.9999 ? Bright(c.rgb) : vec4(0.0, 0.0, 0.0, 1.0);
}
#elif PASS == 3
void main() {
  // what is bright and sky: where the image still shows the skybox
  highp vec3 c = KX_TEXTURE(_MainTex, uv).rgb;
  highp vec3 sky = KX_TEXTURE(_Skybox, uv).rgb;
  highp float same = 1.0 - clamp(dot(abs(c - sky), vec3(1.0)) * 8.0, 0.0, 1.0);
  kx_FragColor = Bright(c) * vec4(vec3(same), 1.0);
}
#elif PASS == 4
void main() {
  // composite, additive
  highp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp vec4 s = KX_TEXTURE(_ColorBuffer, uv) * _SunColor;
  kx_FragColor = vec4(c.rgb + s.rgb, c.a);
}
#endif
#endif
