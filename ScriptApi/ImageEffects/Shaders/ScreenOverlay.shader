Shader "Hidden/Screen Overlay Blend" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _Overlay ("Overlay", 2D) = "grey" {} _Intensity ("Intensity", Float) = 1 }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ScreenOverlay.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ScreenOverlay.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ScreenOverlay.glsl" PASS=2
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ScreenOverlay.glsl" PASS=3
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ScreenOverlay.glsl" PASS=4
 }
}
}
