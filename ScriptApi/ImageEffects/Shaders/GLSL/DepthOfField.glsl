// What both depth-of-field effects read in their fragment stages: the
// source, the camera depth as a distance from the near plane, the focus
// curve and the source's own texel.
KX_VARYING highp vec2 uv;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _DepthParams;
uniform highp vec4 _CurveParams;
highp float Luminance(highp vec3 c) { return dot(c, vec3(0.22, 0.707, 0.071)); }
// The pixel's depth from the near plane over the clip range (0 near, 1 far).
highp float DepthFromNear() {
  highp float z01 = 1.0 / (_DepthParams.x * KX_TEXTURE(_CameraDepthTexture, uv).r + _DepthParams.y);
  return (z01 * _DepthParams.z - _DepthParams.w) / (_DepthParams.z - _DepthParams.w);
}
// The source's own texel, unfiltered (source and target have one size):
// what stays exact in focus. Found from uv, not the fragment's position,
// which is offset when the target is a camera's part of the screen.
highp vec4 Own() {
  return KX_TEXEL(_MainTex, ivec2(floor(uv / abs(_MainTex_TexelSize.xy))), _MainTex_TexelSize.xy);
}
