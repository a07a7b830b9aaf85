// Unlit: the texture, cut where its alpha is below the cutoff, fogged.
Shader "Unlit/Transparent Cutout" {
Properties {
 _MainTex ("Base (RGB) Trans (A)", 2D) = "white" {}
 _Cutoff ("Alpha cutoff", Range(0, 1)) = 0.5
}
SubShader {
 Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TransparentCutout" }
 Pass {
#programs "GLSL/Unlit.glsl" TEXTURE CUTOUT
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
}
}
