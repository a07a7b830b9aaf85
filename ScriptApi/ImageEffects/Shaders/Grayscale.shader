Shader "Hidden/Grayscale Effect" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _RampTex ("Ramp (A)", 2D) = "white" {} _RampOffset ("Ramp offset", Float) = 0 }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/Grayscale.glsl"
 }
}
}
