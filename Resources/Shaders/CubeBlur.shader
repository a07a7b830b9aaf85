Shader "Hidden/CubeBlur" {
Properties { _MainTex ("Main", Cube) = "" {} _Texel ("Texel", Float) = 0.0078125 _Level ("Level", Float) = 0 _Scale ("Scale", Float) = 1 _Radius ("Radius", Float) = 3 }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec3 xlv_TEXCOORD0;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
}
#endif
#ifdef FRAGMENT
#version 300 es
uniform highp samplerCube _MainTex;
uniform highp float _Texel;
uniform highp float _Level;
uniform highp float _Scale;
uniform highp float _Radius;
in highp vec3 xlv_TEXCOORD0;
out lowp vec4 _glesFragColor;
void main() {
  highp vec3 d = normalize(xlv_TEXCOORD0);
  highp vec3 up = abs(d.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
  highp vec3 t = normalize(cross(up, d));
  highp vec3 b = cross(d, t);
  highp vec4 sum = vec4(0.0);
  highp float weight = 0.0;
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j) {
      highp vec2 o = vec2(float(i), float(j)) / 3.0 * _Radius * _Texel * _Scale;
      highp float w = exp(-dot(o, o) / max(_Texel * _Texel, 1e-8));
      sum += textureLod(_MainTex, d + t * o.x + b * o.y, _Level) * w;
      weight += w;
    }
  _glesFragColor = sum / weight;
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
}
