// The base map of a metallic-workflow terrain, drawn far away: shaded as
// the near passes shade their layers, so the ground keeps its brightness
// where the picture changes from layers to base map. Albedo is the base
// map's colour, smoothness its alpha (the layers' alpha, or their
// smoothness where their texture has none) and metallic the red of the
// metallic base map; fog, shadows, lightmaps and the terrain's
// _BLACK_REFLECTIONS as in the near passes. The vertex-lit path falls back
// to Lambert ground, as the near layers are lit there (white _Color).
Shader "Hidden/TerrainEngine/Splatmap/Standard-Base" {
Properties {
 _MainTex ("Base (RGB) Smoothness (A)", 2D) = "white" {}
 // Without a metallic base map the ground is dielectric.
 _MetallicTex ("Metallic (R)", 2D) = "black" {}
 [HideInInspector] _Color ("Main Color", Color) = (1, 1, 1, 1)
#include "Include/OpaqueBlend.inc"
}
SubShader {
 Tags { "RenderType" = "Opaque" }
 Pass {
  Name "FORWARD"
  Tags { "LightMode" = "ForwardBase" }
  Blend [_SrcBlend] [_DstBlend] ZWrite [_ZWrite]
#programs "GLSL/Lit.glsl" FORWARD_BASE STANDARD TERRAIN_BASE
#include "Include/ForwardBaseVariants.inc"
#variants _ | _BLACK_REFLECTIONS
 }
 Pass {
  Name "FORWARD_DELTA"
  Tags { "LightMode" = "ForwardAdd" }
  Blend [_SrcBlend] One ZWrite Off
#programs "GLSL/Lit.glsl" FORWARD_ADD STANDARD TERRAIN_BASE
#include "Include/ForwardAddVariants.inc"
 }
 UsePass "Hidden/Legacy Shaders/Lit/SHADOWCASTER"
 Pass {
  Name "META"
  Tags { "LightMode" = "Meta" }
  Cull Off
#programs "GLSL/Meta.glsl" STANDARD TERRAIN_BASE
 }
}
// Where no pass above fits a path (the vertex-lit one), its vertex-lit family draws.
Fallback "Legacy Shaders/VertexLit"
}
