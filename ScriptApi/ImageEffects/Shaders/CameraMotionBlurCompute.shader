Shader "Hidden/Camera Motion Blur Compute" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _NoiseTex ("Noise", 2D) = "grey" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/CameraMotionBlur.glsl" PASS=2
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/CameraMotionBlur.glsl" PASS=3
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/CameraMotionBlur.glsl" PASS=4
 }
}
}
