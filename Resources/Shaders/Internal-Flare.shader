Shader "Hidden/Internal-Flare" {
SubShader {
 Tags { "RenderType" = "Overlay" }
 Pass { ZTest Always Cull Off ZWrite Off Blend One One
#programs "GLSL/Textured.glsl" VERTEX_COLOR MAIN_TEXTURE=_FlareTexture
 }
}
}
