// The water surfaces' shared stages: the surface through the matrices and,
// for the variants that read a texture rendered from the camera (all but
// WATER_FLAT), the fragment's place in that texture, screenUV().
#ifndef WATER_FLAT
KX_VARYING highp vec4 screenPosition;
#endif
#ifdef VERTEX
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
#ifndef WATER_FLAT
  screenPosition = gl_Position;
#endif
}
#endif
#if defined(FRAGMENT) && !defined(WATER_FLAT)
highp vec2 screenUV() { return screenPosition.xy / screenPosition.w * 0.5 + 0.5; }
#endif
