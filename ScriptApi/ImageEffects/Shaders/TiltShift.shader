Shader "Hidden/Tilt Shift" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _Blurred ("Blurred", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/TiltShift.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/TiltShift.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/TiltShift.glsl" PASS=2
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/TiltShift.glsl" PASS=3
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/TiltShift.glsl" PASS=4
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/TiltShift.glsl" PASS=5
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/TiltShift.glsl" PASS=6
 }
}
}
