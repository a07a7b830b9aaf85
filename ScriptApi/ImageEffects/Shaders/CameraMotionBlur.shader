Shader "Hidden/Camera Motion Blur" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _NoiseTex ("Noise", 2D) = "grey" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/CameraMotionBlur.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/CameraMotionBlur.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/CameraMotionBlur.glsl" PASS=2
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/CameraMotionBlur.glsl" PASS=3
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/CameraMotionBlur.glsl" PASS=4
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/CameraMotionBlur.glsl" PASS=5
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/CameraMotionBlur.glsl" PASS=6
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/CameraMotionBlur.glsl" PASS=7
 }
}
}
