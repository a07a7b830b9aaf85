// Lambert and Blinn-Phong lighting; the texture's alpha is the gloss, blended by its alpha.
Shader "Legacy Shaders/Transparent/Specular" {
Properties {
 _Color ("Main Color", Color) = (1, 1, 1, 1)
 _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
 _Shininess ("Shininess", Range(0.03, 1)) = 0.078125
 _MainTex ("Base (RGB) TransGloss (A)", 2D) = "white" {}
#include "Include/TransparentBlend.inc"
}
SubShader {
 Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
 UsePass "Hidden/Legacy Shaders/Lit/FORWARD"
 UsePass "Hidden/Legacy Shaders/Lit/FORWARD_DELTA"
 UsePass "Hidden/Legacy Shaders/Lit/META"
}
// Where no pass above fits a path (the vertex-lit one), its vertex-lit family draws.
Fallback "Legacy Shaders/Transparent/VertexLit"
}
