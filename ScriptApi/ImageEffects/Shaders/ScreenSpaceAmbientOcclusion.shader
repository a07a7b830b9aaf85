Shader "Hidden/Screen Space Ambient Occlusion" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _RandomTexture ("Noise", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ScreenSpaceAmbientOcclusion.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ScreenSpaceAmbientOcclusion.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ScreenSpaceAmbientOcclusion.glsl" PASS=2
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ScreenSpaceAmbientOcclusion.glsl" PASS=3
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ScreenSpaceAmbientOcclusion.glsl" PASS=4
 }
}
}
