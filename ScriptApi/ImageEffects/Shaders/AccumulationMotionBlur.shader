Shader "Hidden/Accumulation Motion Blur" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _AccumOrig ("New frame weight", Float) = 0.65 }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha ColorMask RGB
#programs "GLSL/AccumulationMotionBlur.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off Blend One Zero ColorMask A
#programs "GLSL/AccumulationMotionBlur.glsl" PASS=1
 }
}
}
