Shader "Hidden/Legacy Depth Of Field" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LegacyDepthOfField.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LegacyDepthOfField.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LegacyDepthOfField.glsl" PASS=2
 }
 Pass { ZTest Always Cull Off ZWrite Off ColorMask A
#programs "GLSL/LegacyDepthOfField.glsl" PASS=3
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LegacyDepthOfField.glsl" PASS=4
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LegacyDepthOfField.glsl" PASS=5
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LegacyDepthOfField.glsl" PASS=6
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LegacyDepthOfField.glsl" PASS=7
 }
 Pass { ZTest Always Cull Off ZWrite Off Blend One One ColorMask RGB
#programs "GLSL/LegacyDepthOfField.glsl" PASS=8
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LegacyDepthOfField.glsl" PASS=7
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LegacyDepthOfField.glsl" PASS=7
 }
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/LegacyDepthOfField.glsl" PASS=9
 }
}
}
