Shader "Hidden/Internal-CombineDepthNormals" {
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/DepthNormals.glsl" COMBINE
 }
}
}
