Shader "Hidden/Contrast Stretch Adaptation" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _CurTex ("Measured", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ContrastStretchAdaptation.glsl"
 }
}
}
