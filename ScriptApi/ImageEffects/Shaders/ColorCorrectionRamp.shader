Shader "Hidden/Color Correction Ramp" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _RampTex ("Ramp", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ColorCorrectionRamp.glsl"
 }
}
}
