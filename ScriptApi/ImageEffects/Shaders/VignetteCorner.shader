Shader "Hidden/Vignetting" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _VignetteTex ("Blurred copy", 2D) = "black" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/VignetteCorner.glsl"
 }
}
}
