// The skies, drawn around the camera: SIDE one face of the six-sided sky
// (its texture SIDE_TEXTURE at the face's texture coordinates); GRADIENT
// the horizon colour rising to the sky colour straight up and falling to
// the ground colour straight down along the direction in the first texture
// coordinates; CUBE the cube map _Tex in that direction, decoded by
// _Tex_HDR, times _Tint, _Exposure and the colour space's double
// ("kyvex_ColorSpaceDouble": the half-grey default tint shows the map as it is).
#include "Core.glsl"
KX_VARYING highp vec3 v_uv;

#ifdef VERTEX
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_uv = _glesMultiTexCoord0.xyz;
}
#endif

#ifdef FRAGMENT
#ifdef SIDE_TEXTURE
uniform lowp sampler2D SIDE_TEXTURE;
void main() { kx_FragColor = KX_TEXTURE(SIDE_TEXTURE, v_uv.xy); }
#endif

#ifdef GRADIENT
uniform lowp vec4 _SkyColor;
uniform lowp vec4 _HorizonColor;
uniform lowp vec4 _GroundColor;
void main()
{
    highp float y = normalize(v_uv).y;
    kx_FragColor = y >= 0.0 ? mix(_HorizonColor, _SkyColor, y) : mix(_HorizonColor, _GroundColor, -y);
}
#endif

#ifdef CUBE
uniform mediump samplerCube _Tex;
uniform mediump vec4 _Tex_HDR;
uniform mediump vec4 _Tint;
uniform mediump float _Exposure;
uniform mediump vec4 kyvex_ColorSpaceDouble;
void main()
{
    mediump vec3 color = KX_DECODE_HDR(KX_TEXTURE_CUBE(_Tex, v_uv), _Tex_HDR) * _Tint.rgb * kyvex_ColorSpaceDouble.rgb * _Exposure;
    kx_FragColor = vec4(color, 1.0);
}
#endif
#endif
