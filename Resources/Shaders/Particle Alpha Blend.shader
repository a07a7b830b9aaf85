Shader "Particles/Alpha Blended" {
Properties { _MainTex ("Particle Texture", 2D) = "white" {} }
SubShader {
 Tags { "Queue" = "Transparent" "RenderType" = "Transparent" }
 Pass { ZWrite Off Cull Off Blend SrcAlpha OneMinusSrcAlpha
#programs "GLSL/Textured.glsl" VERTEX_COLOR SHEET_BLEND
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
}
}
