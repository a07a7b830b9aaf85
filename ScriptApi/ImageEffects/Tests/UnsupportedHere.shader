Shader "Hidden/Unsupported Here" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off
  Program "vp" { SubProgram "gles3" { "!!GLSL
void main() {}
" } }
  Program "fp" { SubProgram "gles3" { "!!GLSL" } }
 }
}
}
