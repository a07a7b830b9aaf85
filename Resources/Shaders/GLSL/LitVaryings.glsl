// What the lit passes' vertex stage hands to the fragment stage.
KX_VARYING highp vec2 v_uv;
KX_VARYING highp vec3 v_worldPosition;
KX_VARYING mediump vec3 v_normal;
KX_VARYING mediump vec4 v_tangent; // world tangent, bitangent sign in w
#ifdef FORWARD_BASE
KX_VARYING mediump vec3 v_ambient;
#if defined(LIGHTMAP_ON) || defined(DYNAMICLIGHTMAP_ON)
KX_VARYING highp vec4 v_lightmapUV;
#endif
#endif
#ifdef KX_SHADOW_MAP
KX_VARYING highp vec4 v_shadowCoord;
#endif
KX_FOG_VARYINGS
