Shader "Hidden/Unlit Texture" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { Cull Off
#programs "GLSL/UnlitTexture.glsl"
 }
}
}
