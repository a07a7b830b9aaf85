Shader "Hidden/Screen Space Ambient Obscurance" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _AOTex ("Obscurance", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ScreenSpaceAmbientObscurance.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ScreenSpaceAmbientObscurance.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ScreenSpaceAmbientObscurance.glsl" PASS=2
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ScreenSpaceAmbientObscurance.glsl" PASS=3
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ScreenSpaceAmbientObscurance.glsl" PASS=4
 }
}
}
