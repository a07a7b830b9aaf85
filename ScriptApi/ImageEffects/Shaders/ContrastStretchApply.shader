Shader "Hidden/Contrast Stretch Apply" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _RangeTex ("Range", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ContrastStretchApply.glsl"
 }
}
}
