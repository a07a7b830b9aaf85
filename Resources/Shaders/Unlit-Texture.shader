// Unlit: the texture, fogged.
Shader "Unlit/Texture" {
Properties {
 _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
 Tags { "RenderType" = "Opaque" }
 Pass {
#programs "GLSL/Unlit.glsl" TEXTURE
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
}
}
