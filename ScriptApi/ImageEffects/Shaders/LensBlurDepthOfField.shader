Shader "Hidden/Lens Blur Depth Of Field" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off ColorMask A
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=2
 }
 Pass { ZTest Always Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha ColorMask RGB
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=3
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=4
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=5
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=6
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=7
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=8
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=7
 }
 Pass { ZTest Always Cull Off ZWrite Off ColorMask A BlendOp Max Blend One One
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=9
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=10
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=11
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=12
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=13
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=14
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=10
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LensBlurDepthOfField.glsl" PASS=5
 }
}
}
