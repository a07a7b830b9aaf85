// A terrain lit by Lambert and Blinn-Phong, its first four layers.
Shader "Nature/Terrain/Specular" {
Properties {
 // Without an alphamap the first layer weighs everything, as a made one
 // does: a terrain with no layers is then the white its base map is.
 _Control ("Control", 2D) = "red" {}
#include "Include/SplatProperties.inc"
 _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
 _Shininess ("Shininess", Range(0.03, 1)) = 0.078125
#include "Include/OpaqueBlend.inc"
}
SubShader {
 Tags { "SplatCount" = "4" "RenderType" = "Opaque" }
 UsePass "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass/FORWARD"
 UsePass "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass/FORWARD_DELTA"
 UsePass "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass/VERTEX"
 UsePass "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass/VERTEXLM"
 UsePass "Hidden/Legacy Shaders/Lit/SHADOWCASTER"
}
Dependency "AddPassShader" = "Hidden/TerrainEngine/Splatmap/Specular-AddPass"
Dependency "BaseMapShader" = "Hidden/TerrainEngine/Splatmap/Specular-Base"
}
