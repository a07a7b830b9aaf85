Shader "Hidden/Chromatic Aberration" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ChromaticAberration.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ChromaticAberration.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ChromaticAberration.glsl" PASS=2
 }
}
}
