// Lambert lighting of the texture times the colour, blended by its alpha.
Shader "Legacy Shaders/Transparent/Diffuse" {
Properties {
 _Color ("Main Color", Color) = (1, 1, 1, 1)
 _MainTex ("Base (RGB) Trans (A)", 2D) = "white" {}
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
