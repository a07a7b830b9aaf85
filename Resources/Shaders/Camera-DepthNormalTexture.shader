Shader "Hidden/Camera-DepthNormalTexture" {
SubShader {
 Tags { "RenderType" = "Opaque" }
 Pass {
#programs "GLSL/DepthNormals.glsl"
 }
}
SubShader {
 Tags { "RenderType" = "TransparentCutout" }
 Pass {
#programs "GLSL/DepthNormals.glsl"
 }
}
SubShader {
 Tags { "RenderType" = "Transparent" }
 Pass {
#programs "GLSL/DepthNormals.glsl"
 }
}
}
