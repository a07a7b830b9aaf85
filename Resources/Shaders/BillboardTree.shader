Shader "Hidden/TerrainEngine/BillboardTree" {
Properties { _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {} }
SubShader {
 Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TreeBillboard" }
 Pass { Tags { "LightMode" = "ForwardBase" } Cull Off
#programs "GLSL/BillboardTree.glsl"
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
 Pass { Tags { "LightMode" = "Vertex" } Cull Off
#programs "GLSL/BillboardTree.glsl"
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
}
}
