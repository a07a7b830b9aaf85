// The programs of "Hidden/Legacy Bokeh" (LegacyBokeh.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#ifdef VERTEX
uniform highp sampler2D _Source;
uniform highp vec4 _Source_TexelSize;
uniform highp vec4 _ArScale;
uniform highp float _Intensity;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord1;
KX_VARYING highp vec2 uv;
KX_VARYING highp vec3 colour;
// One quad per texel of the bokeh source, grown by the texel's blur amount;
// black texels collapse their quad.
void main() {
  highp vec4 c = KX_TEXTURE_LOD(_Source, _glesMultiTexCoord1.xy + 0.5 * _Source_TexelSize.xy, 0.0);
  highp float grow = dot(c.rgb, vec3(1.0)) > 0.0 ? c.a : 0.0;
  highp vec2 corner = (_glesMultiTexCoord0.xy - 0.5) * _ArScale.xy * grow;
  gl_Position = vec4(_glesVertex.xy + _Source_TexelSize.xy + corner, 0.0, 1.0);
  uv = _glesMultiTexCoord0.xy;
  colour = c.rgb * _Intensity;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
KX_VARYING highp vec2 uv;
KX_VARYING highp vec3 colour;
void main() { kx_FragColor = vec4(colour * KX_TEXTURE(_MainTex, uv).rgb, 0.0); }
#endif
