// The programs of "Hidden/Tilt Shift" (TiltShift.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform lowp sampler2D _Blurred;
KX_VARYING highp vec2 uv;
#if PASS == 0
void main() {
  // pass 0: band, 4 taps
  highp float mask = clamp(abs(uv.y * 2.0 - 1.0) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = KX_TEXTURE(_MainTex, uv);
  for (int i = 0; i < 4; ++i) {
    highp float a = 6.2831853 * float(i) / 4.0;
    sum += KX_TEXTURE(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  kx_FragColor = sum / 5.0;
}
#elif PASS == 1
void main() {
  // pass 1: ellipse, 4 taps
  highp vec2 d = (uv - 0.5) * 2.0;
  highp float mask = clamp(dot(d, d) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = KX_TEXTURE(_MainTex, uv);
  for (int i = 0; i < 4; ++i) {
    highp float a = 6.2831853 * float(i) / 4.0;
    sum += KX_TEXTURE(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  kx_FragColor = sum / 5.0;
}
#elif PASS == 2
void main() {
  // pass 2: band, 8 taps
  highp float mask = clamp(abs(uv.y * 2.0 - 1.0) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = KX_TEXTURE(_MainTex, uv);
  for (int i = 0; i < 8; ++i) {
    highp float a = 6.2831853 * float(i) / 8.0;
    sum += KX_TEXTURE(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  kx_FragColor = sum / 9.0;
}
#elif PASS == 3
void main() {
  // pass 3: ellipse, 8 taps
  highp vec2 d = (uv - 0.5) * 2.0;
  highp float mask = clamp(dot(d, d) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = KX_TEXTURE(_MainTex, uv);
  for (int i = 0; i < 8; ++i) {
    highp float a = 6.2831853 * float(i) / 8.0;
    sum += KX_TEXTURE(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  kx_FragColor = sum / 9.0;
}
#elif PASS == 4
void main() {
  // pass 4: band, 12 taps
  highp float mask = clamp(abs(uv.y * 2.0 - 1.0) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = KX_TEXTURE(_MainTex, uv);
  for (int i = 0; i < 12; ++i) {
    highp float a = 6.2831853 * float(i) / 12.0;
    sum += KX_TEXTURE(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  kx_FragColor = sum / 13.0;
}
#elif PASS == 5
void main() {
  // pass 5: ellipse, 12 taps
  highp vec2 d = (uv - 0.5) * 2.0;
  highp float mask = clamp(dot(d, d) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  highp float radius = mask * _BlurSize;
  lowp vec4 sum = KX_TEXTURE(_MainTex, uv);
  for (int i = 0; i < 12; ++i) {
    highp float a = 6.2831853 * float(i) / 12.0;
    sum += KX_TEXTURE(_MainTex, uv + vec2(cos(a), sin(a)) * radius * _MainTex_TexelSize.xy);
  }
  kx_FragColor = sum / 13.0;
}
#elif PASS == 6
void main() {
  // pass 6: the downsampled blur over the sharp image
  highp float mask = clamp(abs(uv.y * 2.0 - 1.0) * _BlurArea - 0.5 * _BlurArea + 0.5, 0.0, 1.0);
  kx_FragColor = mix(KX_TEXTURE(_MainTex, uv), KX_TEXTURE(_Blurred, uv), mask);
}
#endif
#endif
