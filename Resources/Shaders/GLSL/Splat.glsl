// A terrain's splat layers as a fragment stage reads them (SPLAT programs
// of the lit and the vertex-lit passes): the control texture "_Control"
// weighs four layers "_Splat0".."_Splat3" (each tiled by its "_ST"), its
// red, green, blue and alpha one layer each; with STANDARD the layers'
// "_Metallic0".."3" and "_Smoothness0".."3" too.
uniform lowp sampler2D _Control;
uniform lowp sampler2D _Splat0;
uniform lowp sampler2D _Splat1;
uniform lowp sampler2D _Splat2;
uniform lowp sampler2D _Splat3;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
#ifdef STANDARD
uniform mediump float _Metallic0;
uniform mediump float _Metallic1;
uniform mediump float _Metallic2;
uniform mediump float _Metallic3;
uniform mediump float _Smoothness0;
uniform mediump float _Smoothness1;
uniform mediump float _Smoothness2;
uniform mediump float _Smoothness3;
#endif

// A terrain's four layers at the terrain's texture coordinates, weighed by
// the control texture's channels: their colour (alpha: the layers' gloss),
// and with STANDARD their metallic and smoothness in the second vector.
// `weight` is the channels' sum. With STANDARD the layers are averaged by
// their weights and the pass's light is scaled by `weight` afterwards
// (Lit.glsl): that model is not linear in the albedo (a dielectric reflects
// a share of every light whatever its colour), so a pass must add nothing
// where its layers are not painted, and each pass only its layers' share.
mediump vec4 SplatLayers(highp vec2 uv, out mediump vec2 metallicSmoothness, out mediump float weight)
{
    lowp vec4 control = KX_TEXTURE(_Control, uv);
    weight = dot(vec4(control), vec4(1.0));
#ifdef STANDARD
    mediump vec4 weights = control / max(weight, 0.0001);
#else
    lowp vec4 weights = control;
#endif
    lowp vec4 layer0 = KX_TEXTURE(_Splat0, KX_TRANSFORM_TEX(uv, _Splat0_ST));
    lowp vec4 layer1 = KX_TEXTURE(_Splat1, KX_TRANSFORM_TEX(uv, _Splat1_ST));
    lowp vec4 layer2 = KX_TEXTURE(_Splat2, KX_TRANSFORM_TEX(uv, _Splat2_ST));
    lowp vec4 layer3 = KX_TEXTURE(_Splat3, KX_TRANSFORM_TEX(uv, _Splat3_ST));
#ifdef STANDARD
    metallicSmoothness = weights.r * vec2(_Metallic0, _Smoothness0 * layer0.a) +
                         weights.g * vec2(_Metallic1, _Smoothness1 * layer1.a) +
                         weights.b * vec2(_Metallic2, _Smoothness2 * layer2.a) +
                         weights.a * vec2(_Metallic3, _Smoothness3 * layer3.a);
#else
    metallicSmoothness = vec2(0.0);
#endif
    return weights.r * layer0 + weights.g * layer1 + weights.b * layer2 + weights.a * layer3;
}
