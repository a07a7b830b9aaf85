Shader "Sprites/Default" {
Properties {
 _MainTex ("Sprite Texture", 2D) = "white" {}
 _Color ("Tint", Color) = (1, 1, 1, 1)
 _AlphaTex ("External Alpha", 2D) = "white" {}
 _AlphaSplitEnabled ("Alpha Split Enabled", Float) = 0
}
SubShader {
 Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" "CanUseSpriteAtlas" = "True" }
 Pass { Cull Off Lighting Off ZWrite Off Blend One OneMinusSrcAlpha
  Program "vp" { SubProgram "gles3" { Bind "vertex" Vertex Bind "color" Color Bind "texcoord" TexCoord0 "!!GLES3
#ifdef VERTEX
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
in lowp vec4 _glesColor;
out highp vec2 xlv_TEXCOORD0;
out lowp vec4 xlv_COLOR;
uniform lowp vec4 _Color;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
  xlv_COLOR = _glesColor * _Color;
}
#endif
#ifdef FRAGMENT
#version 300 es
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _AlphaTex;
uniform lowp float _AlphaSplitEnabled;
in highp vec2 xlv_TEXCOORD0;
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragColor;
void main() {
  lowp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
  if (_AlphaSplitEnabled > 0.5) c.a = texture(_AlphaTex, xlv_TEXCOORD0).r;
  c *= xlv_COLOR;
  c.rgb *= c.a;
  _glesFragColor = c;
}
#endif
" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } }
 }
}
}
