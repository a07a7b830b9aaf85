Shader "Hidden/Water Test Colour" {
Properties { _Color ("Colour", Color) = (1, 1, 1, 1) }
SubShader {
 Tags { "RenderType" = "Opaque" }
 Pass {
#programs "GLSL/FlatColour.glsl"
 }
}
}
