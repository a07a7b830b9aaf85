Shader "Hidden/Internal-Halo" {
SubShader {
 Tags { "RenderType" = "Overlay" }
 Pass { ZWrite Off Cull Off Blend OneMinusDstColor One
#programs "GLSL/Halo.glsl"
 }
}
}
