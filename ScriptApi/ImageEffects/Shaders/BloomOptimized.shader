Shader "Hidden/Fast Bloom" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _Bloom ("Bloom", 2D) = "black" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BloomOptimized.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BloomOptimized.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BlurOptimized.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BlurOptimized.glsl" PASS=2
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BlurOptimized.glsl" PASS=3
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BlurOptimized.glsl" PASS=4
 }
}
}
