// The light of the vertex-lit passes, per vertex: the ambient light and up
// to eight of the engine's vertex lights ("kyvex_LightPosition[i]" in view
// space, w 0 for a direction; "kyvex_LightAtten[i]" = (cosine of the half
// spot angle, 1 / (cosine of the quarter angle - that), 25 / range^2,
// range^2), x -1 for no spot; "kyvex_SpotDirection[i]" towards the light;
// "kyvex_VertexLightParams".x the count). Vertex stages only.
uniform mediump vec4 glstate_lightmodel_ambient;
uniform highp vec4 kyvex_LightPosition[8];
uniform mediump vec4 kyvex_LightColor[8];
uniform highp vec4 kyvex_LightAtten[8];
uniform mediump vec4 kyvex_SpotDirection[8];
uniform mediump vec4 kyvex_VertexLightParams;

// The diffuse light (the ambient light doubled, as the vertex-lit model
// takes it, plus each light by its angle to `normal`) at view-space
// `position` with the unit view-space `normal`; in `specular` the lights'
// Blinn-Phong highlight of power `exponent` towards the camera.
mediump vec3 VertexLightsAt(highp vec3 position, mediump vec3 normal, mediump float exponent, out mediump vec3 specular)
{
    mediump vec3 view = normalize(-position);
    mediump vec3 diffuse = glstate_lightmodel_ambient.rgb * 2.0;
    specular = vec3(0.0);
    for (int i = 0; i < 8; ++i)
    {
        if (float(i) >= kyvex_VertexLightParams.x)
            break;
        highp vec3 toLight = kyvex_LightPosition[i].xyz - position * kyvex_LightPosition[i].w;
        highp float lengthSq = dot(toLight, toLight);
        mediump vec3 direction = toLight * inversesqrt(max(lengthSq, 0.000001));
        mediump float attenuation = 1.0 / (1.0 + lengthSq * kyvex_LightAtten[i].z);
        if (kyvex_LightPosition[i].w != 0.0 && lengthSq > kyvex_LightAtten[i].w)
            attenuation = 0.0;
        mediump float rho = max(dot(direction, kyvex_SpotDirection[i].xyz), 0.0);
        attenuation *= clamp((rho - kyvex_LightAtten[i].x) * kyvex_LightAtten[i].y, 0.0, 1.0);
        mediump float ndotl = max(dot(normal, direction), 0.0);
        diffuse += kyvex_LightColor[i].rgb * (ndotl * attenuation);
        mediump vec3 h = normalize(direction + view);
        mediump float highlight = ndotl > 0.0 ? pow(max(dot(normal, h), 0.0001), exponent) : 0.0;
        specular += kyvex_LightColor[i].rgb * (highlight * attenuation);
    }
    return diffuse;
}
