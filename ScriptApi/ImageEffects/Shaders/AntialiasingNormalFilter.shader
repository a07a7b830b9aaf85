Shader "Hidden/Antialiasing Normal Filter" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/AntialiasingNormalFilter.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/AntialiasingNormalFilter.glsl" PASS=1
 }
}
}
