// A terrain lit by Lambert and Blinn-Phong: its layers after the first four,
// added (the passes of the diffuse add-pass shader).
Shader "Hidden/TerrainEngine/Splatmap/Specular-AddPass" {
Properties {
 // Without an alphamap an added pass adds nothing.
 _Control ("Control", 2D) = "black" {}
#include "Include/SplatProperties.inc"
 _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
 _Shininess ("Shininess", Range(0.03, 1)) = 0.078125
#include "Include/SplatAddBlend.inc"
}
SubShader {
 Tags { "SplatCount" = "4" "IgnoreProjector" = "True" "RenderType" = "Opaque" }
 UsePass "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass/FORWARD"
 UsePass "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass/FORWARD_DELTA"
 UsePass "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass/VERTEX"
 UsePass "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass/VERTEXLM"
}
}
