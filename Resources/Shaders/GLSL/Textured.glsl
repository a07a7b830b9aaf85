// The textured drawing of the GUI, text, sprites, the UI, particles, flares
// and blits: a texture at the first texture coordinates times the vertex
// colour, each piece switched on by a name the pass defines:
//   MAIN_TEXTURE     the texture's uniform (_MainTex when not given);
//                    UNTEXTURED draws without one (as white)
//   VERTEX_COLOR     times the vertex colour; TINT also times _Color, and
//                    TINT_COLOR times _TintColor
//   TEXTURE_ST       the texture's tiling and offset apply
//   OPAQUE_TEXTURE   the texture's own alpha is ignored (a picture drawn
//                    without blending its alpha; the tint and clip still apply)
//   ALPHA_ONLY       the texture gives only the alpha (glyphs); DOUBLE twice
//                    the colour (the GUI's half-grey tint shows a texture as
//                    it is)
//   GUI_CLIP         cut by the immediate-mode GUI's clip texture at the
//                    local position ("_GUIClipTextureMatrix")
//   TEXTURE_SAMPLE_ADD, UI_CLIP   the UI's sample add, clip rectangle
//                    (_UseClipRect, _ClipRect in canvas space) and alpha clip
//   ALPHA_SPLIT      the alpha from _AlphaTex's red where _AlphaSplitEnabled
//   SHEET_BLEND      blended towards the next sheet tile (its place in the
//                    tangent's x and y, the blend in z)
//   PREMULTIPLY      the colour premultiplied by its alpha
//   FOG_TO_BLACK     fogged towards black (additive blending); otherwise
//                    fogged towards the fog colour when a fog keyword is set
#include "Core.glsl"
#include "Fog.glsl"
#ifndef MAIN_TEXTURE
#define MAIN_TEXTURE _MainTex
#endif

KX_VARYING highp vec2 v_uv;
#ifdef VERTEX_COLOR
KX_VARYING lowp vec4 v_color;
#endif
#ifdef GUI_CLIP
KX_VARYING highp vec2 v_clipUV;
#endif
#ifdef UI_CLIP
KX_VARYING highp vec2 v_canvasPosition;
#endif
#ifdef SHEET_BLEND
KX_VARYING highp vec3 v_nextTile;
#endif
KX_FOG_VARYINGS

#ifdef VERTEX
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
#ifdef VERTEX_COLOR
KX_ATTRIBUTE lowp vec4 _glesColor;
#endif
#ifdef TINT
uniform lowp vec4 _Color;
#endif
#ifdef TINT_COLOR
uniform lowp vec4 _TintColor;
#endif
#ifdef TEXTURE_ST
uniform highp vec4 _MainTex_ST;
#endif
#ifdef GUI_CLIP
uniform highp mat4 _GUIClipTextureMatrix;
#endif
#ifdef SHEET_BLEND
KX_ATTRIBUTE highp vec4 _glesTANGENT;
#endif

void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
#ifdef TEXTURE_ST
    v_uv = KX_TRANSFORM_TEX(_glesMultiTexCoord0.xy, _MainTex_ST);
#else
    v_uv = _glesMultiTexCoord0.xy;
#endif
#ifdef VERTEX_COLOR
    v_color = _glesColor;
#ifdef TINT
    v_color *= _Color;
#endif
#ifdef TINT_COLOR
    v_color *= _TintColor;
#endif
#endif
#ifdef GUI_CLIP
    highp vec4 local = glstate_matrix_modelview0 * vec4(_glesVertex.xy, 0.0, 1.0);
    v_clipUV = (_GUIClipTextureMatrix * vec4(local.xy, 0.0, 1.0)).xy;
#endif
#ifdef UI_CLIP
    v_canvasPosition = _glesVertex.xy;
#endif
#ifdef SHEET_BLEND
    // A particle quad carries its next tile in the tangent, with w 0; a mesh
    // particle's tangent is its mesh's own (w is the handedness, +-1), which
    // names no tile: such a vertex shows its own tile unblended.
    v_nextTile = vec3(_glesTANGENT.xy, _glesTANGENT.w == 0.0 ? _glesTANGENT.z : 0.0);
#endif
    KX_TRANSFER_FOG(glstate_matrix_modelview0 * _glesVertex);
}
#endif

#ifdef FRAGMENT
#ifndef UNTEXTURED
uniform lowp sampler2D MAIN_TEXTURE;
#endif
#ifdef GUI_CLIP
uniform lowp sampler2D _GUIClipTexture;
#endif
#ifdef TEXTURE_SAMPLE_ADD
uniform lowp vec4 _TextureSampleAdd;
#endif
#ifdef UI_CLIP
uniform highp float _UseClipRect;
uniform highp vec4 _ClipRect;
uniform highp float _AlphaClip;
#endif
#ifdef ALPHA_SPLIT
uniform lowp sampler2D _AlphaTex;
uniform lowp float _AlphaSplitEnabled;
#endif

void main()
{
#ifdef UNTEXTURED
    lowp vec4 texel = vec4(1.0);
#else
    lowp vec4 texel = KX_TEXTURE(MAIN_TEXTURE, v_uv);
#endif
#ifdef SHEET_BLEND
    texel = mix(texel, KX_TEXTURE(MAIN_TEXTURE, v_nextTile.xy), v_nextTile.z);
#endif
#ifdef ALPHA_SPLIT
    if (_AlphaSplitEnabled > 0.5)
        texel.a = KX_TEXTURE(_AlphaTex, v_uv).r;
#endif
#ifdef TEXTURE_SAMPLE_ADD
    texel += _TextureSampleAdd;
#endif
#ifdef OPAQUE_TEXTURE
    texel.a = 1.0;
#endif
#ifndef VERTEX_COLOR
    lowp vec4 v_color = vec4(1.0);
#endif
#ifdef ALPHA_ONLY
    lowp vec4 color = vec4(v_color.rgb, v_color.a * texel.a);
#else
    lowp vec4 color = texel * v_color;
#endif
#ifdef DOUBLE
    color *= 2.0;
#endif
#ifdef GUI_CLIP
    color.a *= KX_TEXTURE(_GUIClipTexture, v_clipUV).a;
#endif
#ifdef UI_CLIP
    if (_UseClipRect > 0.5)
    {
        highp vec2 inside = step(_ClipRect.xy, v_canvasPosition) * step(v_canvasPosition, _ClipRect.zw);
        color.a *= inside.x * inside.y;
    }
    if (_AlphaClip > 0.5 && color.a < 0.001)
        discard;
#endif
#ifdef PREMULTIPLY
    color.rgb *= color.a;
#endif
#ifdef FOG_TO_BLACK
    color.rgb = KX_APPLY_FOG_TO_BLACK(color.rgb, v_fogDepth);
#else
    color.rgb = KX_APPLY_FOG(color.rgb, v_fogDepth);
#endif
    kx_FragColor = color;
}
#endif
