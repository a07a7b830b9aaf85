Shader "Hidden/Contrast Stretch Luminance" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ContrastStretchLuminance.glsl"
 }
}
}
