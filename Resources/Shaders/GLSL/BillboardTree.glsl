// Far trees as billboards of the imposter atlas. Each quad's corners start
// at the tree's root and open along the imposter camera's right axis by the
// second texture coordinates' x; upwards, by their y (the tree's height from
// its root) while the view is level, moving towards the first texture
// coordinates' y (half the tree's width-scaled size about the root) as the
// view looks down ("_TreeBillboardCameraPos".w, 1 - the cosine of the
// pitch), so that a tree seen from above is its crown over its root; and the
// whole quad comes towards the camera (along the imposter camera's front)
// by the imposter's fade ("_TreeBillboardCameraUp".w, never below 0.1)
// times that half size, lifting it off the ground. The first texture
// coordinates' x is the tree's atlas column, their y's sign its bottom or
// top row. Trees beyond the tree distance collapse to their root. The
// picture times the vertex colour (tint and lightmap colour) is drawn where
// the atlas is opaque, fogged.
#include "Core.glsl"
#include "Fog.glsl"

KX_VARYING highp vec2 v_uv;
KX_VARYING lowp vec4 v_color;
KX_FOG_VARYINGS

#ifdef VERTEX
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraFront;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
KX_ATTRIBUTE lowp vec4 _glesColor;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord1;

void main()
{
    highp vec3 root = _glesVertex.xyz;
    highp vec2 d = root.xz - _TreeBillboardCameraPos.xz;
    highp float inside = step(dot(d, d), _TreeBillboardDistances.x);
    highp float halfSize = abs(_glesMultiTexCoord0.y);
    highp float up = mix(_glesMultiTexCoord1.y, _glesMultiTexCoord0.y, _TreeBillboardCameraPos.w);
    highp vec3 offset = _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x + _TreeBillboardCameraUp.xyz * up +
                        _TreeBillboardCameraFront.xyz * (halfSize * _TreeBillboardCameraUp.w);
    highp vec4 p = vec4(root + inside * offset, 1.0);
    gl_Position = glstate_matrix_mvp * p;
    v_uv = vec2(_glesMultiTexCoord0.x, step(0.0, _glesMultiTexCoord0.y));
    v_color = _glesColor;
    KX_TRANSFER_FOG(glstate_matrix_modelview0 * p);
}
#endif

#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;

void main()
{
    lowp vec4 texel = KX_TEXTURE(_MainTex, v_uv);
    if (texel.a < 0.5)
        discard;
    kx_FragColor = vec4(KX_APPLY_FOG(texel.rgb * v_color.rgb, v_fogDepth), 1.0);
}
#endif
