// Per-vertex lighting, cut where the alpha is below the cutoff (the passes of Legacy Shaders/VertexLit).
Shader "Legacy Shaders/Transparent/Cutout/VertexLit" {
Properties {
 _Color ("Main Color", Color) = (1, 1, 1, 1)
 _SpecColor ("Specular Color", Color) = (1, 1, 1, 0)
 _Emission ("Emissive Color", Color) = (0, 0, 0, 0)
 _Shininess ("Shininess", Range(0.1, 1)) = 0.7
 _MainTex ("Base (RGB) Trans (A)", 2D) = "white" {}
 _Cutoff ("Alpha cutoff", Range(0, 1)) = 0.5
#include "Include/OpaqueBlend.inc"
}
SubShader {
 Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TransparentCutout" }
 UsePass "Legacy Shaders/VertexLit/VERTEX"
 UsePass "Legacy Shaders/VertexLit/VERTEXLM"
 UsePass "Hidden/Legacy Shaders/Lit/SHADOWCASTER"
}
}
