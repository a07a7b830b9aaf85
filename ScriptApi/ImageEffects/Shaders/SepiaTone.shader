Shader "Hidden/Sepia Tone Effect" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/SepiaTone.glsl"
 }
}
}
