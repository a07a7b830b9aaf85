Shader "Particles/Legacy Alpha Blended" {
Properties {
 _TintColor ("Tint Color", Color) = (1, 1, 1, 1)
 _MainTex ("Particle Texture", 2D) = "white" {}
}
SubShader {
 Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
 Pass { Cull Off Lighting Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha
#programs "GLSL/Textured.glsl" VERTEX_COLOR TINT_COLOR
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
}
}
