// Receiving a light's realtime shadow. The forward loop names the light's
// shadow with keywords: SHADOWS_SCREEN (a directional light) or
// SHADOWS_DEPTH (a spot light) sample the light's 2D map at the world-to-
// shadow coordinates ("_World2Shadow", computed per vertex with
// KX_SHADOW_COORD), which the device compares in hardware (SHADOWS_NATIVE;
// GLSL ES 1.00 then needs GL_EXT_shadow_samplers, which Core.glsl enables)
// or, where it cannot, which holds the casters' depth for the program to
// compare (an OpenGL ES 2 device with depth textures); SHADOWS_CUBE (a point
// light) its cube map, where the OpenGL ES devices pack the distance into
// 8-bit colour, at the direction from the light. A 2D map's texel holds
// its caster's depth at the texel's centre, so the receiving surface is
// compared at the depth it has there (where the device has screen-space
// derivatives), so that a slope does not reach past its caster's bias into
// its own shadow: a hard shadow in the texel the point falls in; with
// SHADOWS_SOFT the four samples half a texel around the point, averaged,
// taken as the 3 x 3 texels they filter over ("_ShadowOffsets0" is half a
// texel). A hard point-light shadow compares, likewise, the distance the
// receiving surface has along the centre of the map texel it falls in
// ("_ShadowOffsets0".x is half a texel of a face), since that is where the
// texel's caster distance was taken. The result runs from 1 (lit) down to
// "_LightShadowData".x, one minus the light's shadow strength, and fades
// back to 1 towards the shadow distance (_LightShadowData.z and .w).
#if defined(SHADOWS_SCREEN) || defined(SHADOWS_DEPTH)
#define KX_SHADOW_MAP 1
#endif
#if defined(KX_SHADOW_MAP) || defined(SHADOWS_CUBE)
#define KX_SHADOWS 1
#endif

#if defined(VERTEX) && defined(KX_SHADOW_MAP)
uniform highp mat4 _World2Shadow;
#define KX_SHADOW_COORD(worldPosition) (_World2Shadow * (worldPosition))
#endif

#if defined(FRAGMENT) && defined(KX_SHADOWS)
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ShadowOffsets0;

#if defined(KX_SHADOW_MAP) && defined(SHADOWS_NATIVE) && __VERSION__ >= 300
uniform highp sampler2DShadow _ShadowMapTexture;
highp float ShadowMapLit(highp vec3 coord) { return texture(_ShadowMapTexture, coord); }
#elif defined(KX_SHADOW_MAP) && defined(SHADOWS_NATIVE)
uniform highp sampler2DShadow _ShadowMapTexture;
highp float ShadowMapLit(highp vec3 coord) { return shadow2DEXT(_ShadowMapTexture, coord); }
#elif defined(KX_SHADOW_MAP)
// Lit where the point is no farther from the light than the nearest caster.
uniform highp sampler2D _ShadowMapTexture;
highp float ShadowMapLit(highp vec3 coord) { return step(coord.z, KX_TEXTURE(_ShadowMapTexture, coord.xy).r); }
#endif

#ifdef KX_SHADOW_MAP
#if __VERSION__ >= 300 || defined(GL_OES_standard_derivatives)
// How the receiving surface's depth in the map changes per unit of map
// position (x, y), from its plane across neighbouring pixels; none where the
// plane is edge-on to the view or to the light.
highp vec2 ReceiverDepthSlope(highp vec3 coord)
{
    highp vec3 acrossX = dFdx(coord), acrossY = dFdy(coord);
    highp float determinant = acrossX.x * acrossY.y - acrossX.y * acrossY.x;
    if (abs(determinant) < 1e-12)
        return vec2(0.0);
    return vec2(acrossY.y * acrossX.z - acrossX.y * acrossY.z, acrossX.x * acrossY.z - acrossY.x * acrossX.z) / determinant;
}
#else
highp vec2 ReceiverDepthSlope(highp vec3 coord) { return vec2(0.0); }
#endif
// One texel of the map, `texel` (x, y) from the receiver's point, compared
// at the depth the receiving surface's plane has at that texel's centre,
// where the map took its caster's depth: a surface the light grazes then
// finds neither its own nearer part nor the face beyond an edge that faces
// the light (a cube's top under a low sun) nearer than itself. Never deeper
// than the receiver's own depth, and at most a hundredth of the map's depth
// range nearer, so that a near edge-on surface cannot swing the depth far.
// Read at the texel's centre, a filtering device compares that texel alone.
highp float ShadowTexelLit(highp vec3 coord, highp vec2 depthSlope, highp vec2 texel)
{
    return ShadowMapLit(vec3(coord.xy + texel, coord.z + clamp(dot(texel, depthSlope), -0.01, 0.0)));
}
#endif
#if defined(KX_SHADOW_MAP) && defined(SHADOWS_SOFT)
// How lit the point is under the four samples half a texel around it, each
// filtered over the 2 x 2 texels around it: the 3 x 3 texels around the
// point, weighted as those samples weigh them, each compared at its own
// centre. "_ShadowOffsets0" gives the texel's size.
highp float SoftShadowLit(highp vec3 coord)
{
    highp vec2 size = 2.0 * abs(_ShadowOffsets0.xy);
    highp vec2 depthSlope = ReceiverDepthSlope(coord);
    highp vec2 position = coord.xy / size - 1.0;
    highp vec2 weight = fract(position);
    highp vec2 first = (floor(position) + 0.5) * size - coord.xy;
    highp vec3 weightX = vec3(1.0 - weight.x, 1.0, weight.x), weightY = vec3(1.0 - weight.y, 1.0, weight.y);
    highp float lit = 0.0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            lit += weightX[column] * weightY[row] *
                   ShadowTexelLit(coord, depthSlope, first + vec2(float(column), float(row)) * size);
    return 0.25 * lit;
}
#endif

#ifdef SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform lowp samplerCube _ShadowMapTexture;
// A distance packed into four 8-bit channels by the shadow caster.
highp float UnpackDistance(lowp vec4 encoded) { return dot(encoded, vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
highp float ShadowCubeLit(highp vec3 fromLight, highp float lightDistance)
{
    return step(lightDistance, UnpackDistance(KX_TEXTURE_CUBE(_ShadowMapTexture, fromLight)));
}
#if __VERSION__ >= 300 || defined(GL_OES_standard_derivatives)
// The receiving surface's plane normal (not unit length), from its position
// across neighbouring pixels.
highp vec3 ReceiverPlaneNormal(highp vec3 worldPosition) { return cross(dFdx(worldPosition), dFdy(worldPosition)); }
#else
highp vec3 ReceiverPlaneNormal(highp vec3 worldPosition) { return vec3(0.0); }
#endif
// A tap's distance from the light (world units): where the tap's direction
// meets the receiving surface's plane, so that a surface the light grazes
// does not see its own nearer part in a neighbouring direction. The
// receiver's own distance where the plane is unknown or edge-on to the tap,
// and within a factor of 1.25 of it either way.
highp float CubeTapDistance(highp vec3 fromLight, highp vec3 planeNormal, highp vec3 tap)
{
    highp float distanceHere = length(fromLight);
    highp float along = dot(normalize(tap), planeNormal);
    if (abs(along) <= 1e-6 * length(planeNormal))
        return distanceHere;
    return clamp(dot(fromLight, planeNormal) / along, 0.8 * distanceHere, 1.25 * distanceHere);
}
#ifdef SHADOWS_SOFT
highp float SoftCubeTapLit(highp vec3 fromLight, highp vec3 planeNormal, highp vec3 tap)
{
    return ShadowCubeLit(tap, CubeTapDistance(fromLight, planeNormal, tap) * _LightPositionRange.w * 0.97);
}
#else
// The direction of the centre of the face texel that `direction` falls in
// (the direction itself when the face size is unknown): the major axis
// kept, the other two coordinates on the face snapped to the middle of
// their texel, 2 / size wide across the face's -1..1.
highp vec3 CubeTexelCentre(highp vec3 direction)
{
    highp float texel = 4.0 * abs(_ShadowOffsets0.x);
    highp vec3 size = abs(direction);
    highp float major = max(size.x, max(size.y, size.z));
    if (texel <= 0.0 || major <= 0.0)
        return direction;
    highp vec3 onFace = direction / major;
    highp vec3 centre = clamp((floor((onFace + 1.0) / texel) + 0.5) * texel - 1.0, -1.0, 1.0);
    if (size.x >= size.y && size.x >= size.z)
        centre.x = onFace.x;
    else if (size.y >= size.z)
        centre.y = onFace.y;
    else
        centre.z = onFace.z;
    return centre;
}
#endif
#endif

// How lit a point is by the light, its shadow taken into account.
mediump float ShadowAttenuation(highp vec4 shadowCoord, highp vec3 worldPosition)
{
    highp float lit;
#ifdef KX_SHADOW_MAP
    highp vec3 coord = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOWS_SOFT
    lit = SoftShadowLit(coord);
#else
    // The centre of the texel the point falls in.
    highp vec2 size = 2.0 * abs(_ShadowOffsets0.xy);
    lit = ShadowTexelLit(coord, ReceiverDepthSlope(coord), (floor(coord.xy / size) + 0.5) * size - coord.xy);
#endif
#else
    // Point lights: the packed distance, a little short of the surface's so
    // that a surface does not shadow itself.
    highp vec3 fromLight = worldPosition - _LightPositionRange.xyz;
#ifdef SHADOWS_SOFT
    highp float spread = 0.0078125 * length(fromLight);
    highp vec3 planeNormal = ReceiverPlaneNormal(worldPosition);
    lit = 0.25 * (SoftCubeTapLit(fromLight, planeNormal, fromLight + vec3(spread, spread, spread)) +
                  SoftCubeTapLit(fromLight, planeNormal, fromLight + vec3(-spread, -spread, spread)) +
                  SoftCubeTapLit(fromLight, planeNormal, fromLight + vec3(-spread, spread, -spread)) +
                  SoftCubeTapLit(fromLight, planeNormal, fromLight + vec3(spread, -spread, -spread)));
#else
    highp vec3 centre = CubeTexelCentre(fromLight);
    lit = ShadowCubeLit(fromLight, CubeTapDistance(fromLight, ReceiverPlaneNormal(worldPosition), centre) *
                                       _LightPositionRange.w * 0.97);
#endif
#endif
    highp float fade = clamp(distance(worldPosition, _WorldSpaceCameraPos.xyz) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    return clamp(mix(_LightShadowData.x, 1.0, lit) + fade, 0.0, 1.0);
}
#endif
