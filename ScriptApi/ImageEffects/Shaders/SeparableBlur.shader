Shader "Hidden/Separable Blur" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _Offsets ("Offsets", Vector) = (0, 0, 0, 0) }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/SeparableBlur.glsl"
 }
}
}
