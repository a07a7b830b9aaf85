Shader "Hidden/Antialiasing Fast Preset 2" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/AntialiasingFastPreset2.glsl"
 }
}
}
