Shader "Hidden/TerrainEngine/Details/WavingDoublePass" {
Properties { _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {} _Cutoff ("Cutoff", Float) = 0.5 }
SubShader {
 Tags { "RenderType" = "Grass" "IgnoreProjector" = "True" }
 Pass { Tags { "LightMode" = "ForwardBase" } Cull Off
#programs "GLSL/Detail.glsl"
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
#variants _ | LIGHTMAP_ON
 }
 Pass { Tags { "LightMode" = "Vertex" } Cull Off
#programs "GLSL/Detail.glsl" VERTEX_LIGHTS
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
 Pass { Tags { "LightMode" = "VertexLM" } Cull Off
#programs "GLSL/Detail.glsl" LIGHTMAP_ON
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
}
}
