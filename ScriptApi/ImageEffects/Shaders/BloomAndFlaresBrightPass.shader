Shader "Hidden/Bloom And Flares Bright Pass" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BloomAndFlaresBrightPass.glsl"
 }
}
}
