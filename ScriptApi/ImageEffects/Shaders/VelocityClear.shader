Shader "Hidden/Velocity Clear" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest LEqual Cull Off ZWrite Off
#programs "GLSL/ClearToBlack.glsl"
 }
}
}
