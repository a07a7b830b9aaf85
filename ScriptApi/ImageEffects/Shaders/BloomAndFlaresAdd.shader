Shader "Hidden/Bloom And Flares Add" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off Blend One One
#programs "GLSL/BloomAndFlaresAdd.glsl"
 }
}
}
