Shader "Hidden/Noise And Scratches" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/NoiseAndScratches.glsl"
 }
}
}
