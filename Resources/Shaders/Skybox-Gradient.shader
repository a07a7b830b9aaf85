Shader "Skybox/Gradient" {
Properties { _SkyColor ("Sky", Color) = (0.2, 0.4, 0.9, 1) _HorizonColor ("Horizon", Color) = (0.9, 0.9, 0.8, 1) _GroundColor ("Ground", Color) = (0.3, 0.25, 0.2, 1) }
SubShader {
 Tags { "Queue" = "Background" "RenderType" = "Background" }
 Pass { Tags { "LightMode" = "Always" } ZWrite Off Cull Off
#programs "GLSL/Skybox.glsl" GRADIENT
 }
}
}
