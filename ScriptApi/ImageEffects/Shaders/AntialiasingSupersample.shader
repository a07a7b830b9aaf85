Shader "Hidden/Antialiasing Supersample" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/AntialiasingSupersample.glsl"
 }
}
}
