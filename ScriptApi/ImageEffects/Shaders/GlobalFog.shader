Shader "Hidden/Global Fog" {
Properties { _MainTex ("Base (RGB)", 2D) = "black" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/GlobalFog.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/GlobalFog.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/GlobalFog.glsl" PASS=2
 }
}
}
