Shader "Skybox/Cubemap" {
Properties {
 _Tint ("Tint Color", Color) = (0.5, 0.5, 0.5, 0.5)
 _Exposure ("Exposure", Range(0, 8)) = 1
 _Tex ("Cubemap", Cube) = "grey" {}
}
SubShader {
 Tags { "Queue" = "Background" "RenderType" = "Background" }
 Pass { ZWrite Off Cull Off
#programs "GLSL/Skybox.glsl" CUBE
 }
}
}
