Shader "Hidden/Antialiasing Fast Preset 3" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/AntialiasingFastPreset3.glsl"
 }
}
}
