Shader "Hidden/Bloom Bright Pass" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BloomBrightPass.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BloomBrightPass.glsl" PASS=1
 }
}
}
