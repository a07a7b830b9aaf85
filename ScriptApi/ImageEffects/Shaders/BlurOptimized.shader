Shader "Hidden/Fast Blur" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _Parameter ("Parameters", Vector) = (0, 0, 0, 0) }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BlurOptimized.glsl" PASS=0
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
