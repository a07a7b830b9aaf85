// The vertex stage of most effect passes, a full-screen blit: the quad
// through the matrices, its first texture coordinates passed on as uv.
#ifdef VERTEX
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
KX_VARYING highp vec2 uv;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
}
#endif
