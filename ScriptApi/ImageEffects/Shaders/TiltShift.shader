Shader "Hidden/Tilt Shift" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _Blurred ("Blurred", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/TiltShift.glsl" TAPS=4
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/TiltShift.glsl" TAPS=4 ELLIPSE
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/TiltShift.glsl" TAPS=8
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/TiltShift.glsl" TAPS=8 ELLIPSE
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/TiltShift.glsl" TAPS=12
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/TiltShift.glsl" TAPS=12 ELLIPSE
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/TiltShift.glsl"
 }
}
}
