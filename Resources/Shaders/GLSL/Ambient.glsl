// The ambient and probe light of a normal, from the object's spherical
// harmonics ("kyvex_SHAr/g/b" hold the constant and linear terms,
// "kyvex_SHBr/g/b" and "kyvex_SHC" the quadratic ones).
uniform mediump vec4 kyvex_SHAr;
uniform mediump vec4 kyvex_SHAg;
uniform mediump vec4 kyvex_SHAb;
uniform mediump vec4 kyvex_SHBr;
uniform mediump vec4 kyvex_SHBg;
uniform mediump vec4 kyvex_SHBb;
uniform mediump vec4 kyvex_SHC;

mediump vec3 ShadeSH(mediump vec3 n)
{
    mediump vec4 n1 = vec4(n, 1.0);
    mediump vec3 linear = vec3(dot(kyvex_SHAr, n1), dot(kyvex_SHAg, n1), dot(kyvex_SHAb, n1));
    mediump vec4 b = n.xyzz * n.yzzx;
    mediump vec3 quadratic = vec3(dot(kyvex_SHBr, b), dot(kyvex_SHBg, b), dot(kyvex_SHBb, b));
    return max(linear + quadratic + kyvex_SHC.rgb * (n.x * n.x - n.y * n.y), vec3(0.0));
}

#ifdef VERTEXLIGHT_ON
// Up to four point lights the base pass adds per vertex (world positions in
// "kyvex_4LightPosX0/Y0/Z0", 25 / range^2 in "kyvex_4LightAtten0").
uniform highp vec4 kyvex_4LightPosX0;
uniform highp vec4 kyvex_4LightPosY0;
uniform highp vec4 kyvex_4LightPosZ0;
uniform mediump vec4 kyvex_4LightAtten0;
uniform mediump vec4 kyvex_LightColor[4];

mediump vec3 ShadeVertexLights(highp vec3 worldPosition, mediump vec3 n)
{
    highp vec4 x = kyvex_4LightPosX0 - worldPosition.x;
    highp vec4 y = kyvex_4LightPosY0 - worldPosition.y;
    highp vec4 z = kyvex_4LightPosZ0 - worldPosition.z;
    highp vec4 lengthSq = max(x * x + y * y + z * z, vec4(0.000001));
    mediump vec4 ndotl = max(vec4(0.0), (x * n.x + y * n.y + z * n.z) * inversesqrt(lengthSq));
    mediump vec4 amount = ndotl / (1.0 + lengthSq * kyvex_4LightAtten0);
    return kyvex_LightColor[0].rgb * amount.x + kyvex_LightColor[1].rgb * amount.y + kyvex_LightColor[2].rgb * amount.z +
           kyvex_LightColor[3].rgb * amount.w;
}
#endif
