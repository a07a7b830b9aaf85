// Lambert lighting with a normal map, blended by its alpha.
Shader "Legacy Shaders/Transparent/Bumped Diffuse" {
Properties {
 _Color ("Main Color", Color) = (1, 1, 1, 1)
 _MainTex ("Base (RGB) Trans (A)", 2D) = "white" {}
 _BumpMap ("Normalmap", 2D) = "bump" {}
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
