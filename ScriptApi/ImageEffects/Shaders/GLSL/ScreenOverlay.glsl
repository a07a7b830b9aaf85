// The programs of "Hidden/Screen Overlay Blend" (ScreenOverlay.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _Overlay;
uniform highp float _Intensity;
uniform highp vec4 _UV_Transform;
KX_VARYING highp vec2 uv;
#if PASS == 0
void main() {
  // pass 0: additive
  lowp vec4 base = KX_TEXTURE(_MainTex, uv);
  lowp vec4 overlay = KX_TEXTURE(_Overlay, vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw)));
  kx_FragColor = vec4(clamp(base.rgb + overlay.rgb * _Intensity, 0.0, 1.0), base.a);
}
#elif PASS == 1
void main() {
  // pass 1: screen
  lowp vec4 base = KX_TEXTURE(_MainTex, uv);
  lowp vec4 overlay = KX_TEXTURE(_Overlay, vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw)));
  kx_FragColor = vec4(clamp(1.0 - (1.0 - base.rgb) * (1.0 - overlay.rgb * _Intensity), 0.0, 1.0), base.a);
}
#elif PASS == 2
void main() {
  // pass 2: multiply
  lowp vec4 base = KX_TEXTURE(_MainTex, uv);
  lowp vec4 overlay = KX_TEXTURE(_Overlay, vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw)));
  kx_FragColor = vec4(clamp(base.rgb * mix(vec3(1.0), overlay.rgb, _Intensity), 0.0, 1.0), base.a);
}
#elif PASS == 3
void main() {
  // pass 3: overlay
  lowp vec4 base = KX_TEXTURE(_MainTex, uv);
  lowp vec4 overlay = KX_TEXTURE(_Overlay, vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw)));
  kx_FragColor = vec4(clamp(mix(base.rgb, mix(2.0 * base.rgb * overlay.rgb, 1.0 - 2.0 * (1.0 - base.rgb) * (1.0 - overlay.rgb), step(0.5, base.rgb)), _Intensity), 0.0, 1.0), base.a);
}
#elif PASS == 4
void main() {
  // pass 4: alpha blend
  lowp vec4 base = KX_TEXTURE(_MainTex, uv);
  lowp vec4 overlay = KX_TEXTURE(_Overlay, vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw)));
  kx_FragColor = vec4(clamp(mix(base.rgb, overlay.rgb, overlay.a * _Intensity), 0.0, 1.0), base.a);
}
#endif
#endif
