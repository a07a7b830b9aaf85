// The plain coloured drawing of lines and debug geometry: the vertex colour
// times _Color, its blending, depth and culling set by the material.
Shader "Hidden/Internal-Colored" {
Properties {
 _Color ("Color", Color) = (1, 1, 1, 1)
 _SrcBlend ("SrcBlend", Int) = 5
 _DstBlend ("DstBlend", Int) = 10
 _ZWrite ("ZWrite", Int) = 1
 _ZTest ("ZTest", Int) = 4
 _Cull ("Cull", Int) = 0
 _ZBias ("ZBias", Float) = 0
}
SubShader {
 Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
 Pass { Lighting Off Blend [_SrcBlend] [_DstBlend] ZWrite [_ZWrite] ZTest [_ZTest] Cull [_Cull] Offset [_ZBias], [_ZBias]
#programs "GLSL/Textured.glsl" UNTEXTURED VERTEX_COLOR TINT
 }
}
}
