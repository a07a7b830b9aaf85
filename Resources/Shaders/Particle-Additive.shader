// Particles added to what is behind them: the texture times the vertex
// colour times twice the tint, fogged towards black.
Shader "Particles/Additive" {
Properties {
 _TintColor ("Tint Color", Color) = (0.5, 0.5, 0.5, 0.5)
 _MainTex ("Particle Texture", 2D) = "white" {}
}
SubShader {
 Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
 Pass { Cull Off Lighting Off ZWrite Off Blend SrcAlpha One
#programs "GLSL/Textured.glsl" VERTEX_COLOR TINT_COLOR DOUBLE TEXTURE_ST FOG_TO_BLACK
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
}
}
