Shader "Hidden/Unlit Texture With Depth" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
Tags { "RenderType" = "Opaque" }
 Pass { Cull Off
#programs "GLSL/UnlitTextureWithDepth.glsl" PASS=0
 }
 Pass { Tags { "LightMode" = "ShadowCaster" } Cull Off
#programs "GLSL/UnlitTextureWithDepth.glsl" PASS=1
 }
}
}
