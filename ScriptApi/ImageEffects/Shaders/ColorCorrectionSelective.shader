Shader "Hidden/Color Correction Selective" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ColorCorrectionSelective.glsl"
 }
}
}
