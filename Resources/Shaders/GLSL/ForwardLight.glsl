// The light a forward pass draws with. "_WorldSpaceLightPos0" is the
// direction towards a directional light (w = 0) or the position of a point
// or spot light (w = 1); "_LightColor0" its colour times its intensity (in
// the active colour space). A point or spot light fades with the squared
// distance over its range as the engine's light falloff does,
// 1 / (1 + 25 x) for x = d^2 / range^2, eased to 0 between x = 0.64 and 1
// ("_LightMatrix0" takes world positions to light space, range 1). A light
// with a cookie ("_LightTexture0") shines through its alpha: a spot light
// (SPOT) through its own or the render settings' soft spot cookie, whose
// alpha spans the cone (light space x and y over w reach 0.5 at its edge);
// a point light with a cube cookie (POINT_COOKIE) in the direction from the
// light, in the light's own axes; a directional light with a cookie
// (DIRECTIONAL_COOKIE) at light space x and y, where one cookie size along
// the light's own x and y axes spans the texture once (repeating as the
// texture's wrap mode says).
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
#if defined(SPOT) || defined(DIRECTIONAL_COOKIE)
uniform lowp sampler2D _LightTexture0;
#elif defined(POINT_COOKIE)
uniform lowp samplerCube _LightTexture0;
#endif

struct SurfaceLight
{
    mediump vec3 direction; // towards the light, unit length
    mediump vec3 color;     // colour times attenuation
};

highp float LightFalloff(highp float x)
{
    highp float fade = x < 0.64 ? 1.0 : clamp((1.0 - x) / 0.36, 0.0, 1.0);
    return fade / (1.0 + 25.0 * x);
}

SurfaceLight ForwardLight(highp vec3 worldPosition)
{
    SurfaceLight light;
    if (_WorldSpaceLightPos0.w == 0.0)
    {
        light.direction = normalize(_WorldSpaceLightPos0.xyz);
        light.color = _LightColor0.rgb;
#ifdef DIRECTIONAL_COOKIE
        light.color *= KX_TEXTURE(_LightTexture0, (_LightMatrix0 * vec4(worldPosition, 1.0)).xy).a;
#endif
        return light;
    }
    light.direction = normalize(_WorldSpaceLightPos0.xyz - worldPosition);
    highp vec4 lightSpace = _LightMatrix0 * vec4(worldPosition, 1.0);
    highp float attenuation = LightFalloff(dot(lightSpace.xyz, lightSpace.xyz));
#ifdef SPOT
    // Clamped: behind the light and far outside the cone the coordinates
    // grow without bound, and a filtered read there costs without end. A
    // clamped read is the edge texel, taken at the finest level: near the
    // light's own plane the clamped coordinates jump from edge to edge
    // between neighbouring pixels, which would pick the coarsest level,
    // whose average lights points far outside the cone.
    highp vec2 unclamped = lightSpace.xy / max(lightSpace.w, 0.00001) + 0.5;
    highp vec2 cookieUV = clamp(unclamped, 0.0, 1.0);
    lowp float cookie = KX_TEXTURE_BIAS(_LightTexture0, cookieUV, cookieUV != unclamped ? -16.0 : 0.0).a;
    attenuation *= lightSpace.w > 0.0 ? cookie : 0.0;
#elif defined(POINT_COOKIE)
    attenuation *= KX_TEXTURE_CUBE(_LightTexture0, lightSpace.xyz).a;
#endif
    light.color = _LightColor0.rgb * attenuation;
    return light;
}
