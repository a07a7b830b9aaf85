// Baked and realtime lightmaps: the static one at the second texture
// coordinates ("kyvex_LightmapST"), the realtime one at the third
// ("kyvex_DynamicLightmapST"), each decoded by its decode values (x times
// alpha to the power y, times rgb).
#if defined(VERTEX) && (defined(LIGHTMAP_ON) || defined(DYNAMICLIGHTMAP_ON))
uniform highp vec4 kyvex_LightmapST;
uniform highp vec4 kyvex_DynamicLightmapST;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord1;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord2;
highp vec4 LightmapCoordinates()
{
    return vec4(KX_TRANSFORM_TEX(_glesMultiTexCoord1.xy, kyvex_LightmapST),
                KX_TRANSFORM_TEX(_glesMultiTexCoord2.xy, kyvex_DynamicLightmapST));
}
#endif

#if defined(FRAGMENT) && (defined(LIGHTMAP_ON) || defined(DYNAMICLIGHTMAP_ON))
#ifdef LIGHTMAP_ON
uniform mediump sampler2D kyvex_Lightmap;
uniform mediump vec4 kyvex_Lightmap_HDR;
#endif
#ifdef DYNAMICLIGHTMAP_ON
uniform mediump sampler2D kyvex_DynamicLightmap;
uniform mediump vec4 kyvex_DynamicLightmap_HDR;
#endif
// The light the lightmaps hold at the coordinates (static in xy, realtime in zw).
mediump vec3 LightmapLight(highp vec4 coordinates)
{
    mediump vec3 light = vec3(0.0);
#ifdef LIGHTMAP_ON
    light += KX_DECODE_HDR(KX_TEXTURE(kyvex_Lightmap, coordinates.xy), kyvex_Lightmap_HDR);
#endif
#ifdef DYNAMICLIGHTMAP_ON
    light += KX_DECODE_HDR(KX_TEXTURE(kyvex_DynamicLightmap, coordinates.zw), kyvex_DynamicLightmap_HDR);
#endif
    return light;
}
#endif
