Shader "Hidden/Color Correction 3D Lookup" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ColorCorrection3DLut.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ColorCorrection3DLut.glsl" PASS=1
 }
}
}
