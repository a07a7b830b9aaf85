Shader "UI/Default" {
Properties {
 _MainTex ("Sprite Texture", 2D) = "white" {}
 _Color ("Tint", Color) = (1, 1, 1, 1)
 _StencilCompare ("Stencil Comparison", Float) = 8
 _StencilRef ("Stencil ID", Float) = 0
 _StencilPass ("Stencil Operation", Float) = 0
 _StencilWriteMask ("Stencil Write Mask", Float) = 255
 _StencilReadMask ("Stencil Read Mask", Float) = 255
 _ColorWriteMask ("Color Mask", Float) = 15
 _AlphaClip ("Use Alpha Clip", Float) = 0
}
SubShader {
 Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
 Pass {
  Stencil { Ref [_StencilRef] Comp [_StencilCompare] Pass [_StencilPass] ReadMask [_StencilReadMask] WriteMask [_StencilWriteMask] }
  Cull Off Lighting Off ZWrite Off ZTest [kyvex_GUIZTestMode] Blend SrcAlpha OneMinusSrcAlpha ColorMask [_ColorWriteMask]
#programs "GLSL/Textured.glsl" VERTEX_COLOR TINT TEXTURE_SAMPLE_ADD UI_CLIP
 }
}
}
