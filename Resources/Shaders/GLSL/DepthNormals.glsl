// The camera's depth-normals texture: the view-space normal in x and y
// (stereographic, scaled by 1 / 1.7777) and the linear depth over the far
// plane in z and w (8 bits each, z the high part). COMBINE makes the same
// encoding from the depth texture and the G-buffer's world normals, full
// screen; far pixels (depth 1) become (0.5, 0.5, 1, 1).
#include "Core.glsl"
KX_VARYING highp vec4 v_data;

// Normal and depth (0..1) encoded into four 8-bit channels.
#define KX_ENCODE_DEPTH_NORMAL(n, depth) \
    vec4((n).xy / ((n).z + 1.0) / 1.7777 * 0.5 + 0.5, fract(vec2(1.0, 255.0) * clamp(depth, 0.0, 1.0)) - vec2(fract(255.0 * clamp(depth, 0.0, 1.0)) / 255.0, 0.0))

#ifdef VERTEX
#ifdef COMBINE
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_data = vec4(_glesMultiTexCoord0.xy, 0.0, 0.0);
}
#else
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
KX_ATTRIBUTE highp vec3 _glesNormal;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_data.xyz = normalize(mat3(glstate_matrix_invtrans_modelview0) * _glesNormal);
    v_data.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif
#endif

#ifdef FRAGMENT
#ifdef COMBINE
uniform highp sampler2D _CameraDepthTexture;
uniform lowp sampler2D _CameraNormalsTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _WorldToCamera;
void main()
{
    highp float z = KX_TEXTURE(_CameraDepthTexture, v_data.xy).x;
    highp float depth = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 n = mat3(_WorldToCamera) * (KX_TEXTURE(_CameraNormalsTexture, v_data.xy).xyz * 2.0 - 1.0);
    n.z = -n.z;
    kx_FragColor = depth < 1.0 ? KX_ENCODE_DEPTH_NORMAL(n, depth) : vec4(0.5, 0.5, 1.0, 1.0);
}
#else
void main()
{
    highp vec3 n = normalize(v_data.xyz);
    kx_FragColor = KX_ENCODE_DEPTH_NORMAL(n, v_data.w);
}
#endif
#endif
