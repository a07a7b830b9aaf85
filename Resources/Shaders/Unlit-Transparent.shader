// Unlit: the texture, blended by its alpha, fogged.
Shader "Unlit/Transparent" {
Properties {
 _MainTex ("Base (RGB) Trans (A)", 2D) = "white" {}
}
SubShader {
 Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
 Pass {
  ZWrite Off Blend SrcAlpha OneMinusSrcAlpha
#programs "GLSL/Unlit.glsl" TEXTURE
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
}
}
