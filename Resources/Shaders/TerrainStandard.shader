// A terrain in the metallic workflow, its first four layers (the passes of its add-pass shader).
Shader "Nature/Terrain/Standard" {
Properties {
 // Without an alphamap the first layer weighs everything, as a made one
 // does: a terrain with no layers is then the white its base map is.
 _Control ("Control", 2D) = "red" {}
#include "Include/SplatProperties.inc"
#include "Include/SplatMetallicProperties.inc"
#include "Include/OpaqueBlend.inc"
}
SubShader {
 Tags { "SplatCount" = "4" "RenderType" = "Opaque" }
 UsePass "Hidden/TerrainEngine/Splatmap/Standard-AddPass/FORWARD"
 UsePass "Hidden/TerrainEngine/Splatmap/Standard-AddPass/FORWARD_DELTA"
 UsePass "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass/VERTEX"
 UsePass "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass/VERTEXLM"
 UsePass "Hidden/Legacy Shaders/Lit/SHADOWCASTER"
}
Dependency "AddPassShader" = "Hidden/TerrainEngine/Splatmap/Standard-AddPass"
Dependency "BaseMapShader" = "Hidden/TerrainEngine/Splatmap/Standard-Base"
}
