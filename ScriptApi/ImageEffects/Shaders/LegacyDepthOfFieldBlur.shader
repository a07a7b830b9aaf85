Shader "Hidden/Legacy Depth Of Field Blur" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LegacyDepthOfFieldBlur.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LegacyDepthOfFieldBlur.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LegacyDepthOfFieldBlur.glsl" PASS=2
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LegacyDepthOfFieldBlur.glsl" PASS=3
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LegacyDepthOfFieldBlur.glsl" PASS=4
 }
}
}
