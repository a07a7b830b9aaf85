Shader "Hidden/Antialiasing Directional" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/AntialiasingDirectional.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/AntialiasingDirectional.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/AntialiasingDirectional.glsl" PASS=2
 }
}
}
