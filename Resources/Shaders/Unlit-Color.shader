// Unlit: the colour, fogged.
Shader "Unlit/Color" {
Properties {
 _Color ("Main Color", Color) = (1, 1, 1, 1)
}
SubShader {
 Tags { "RenderType" = "Opaque" }
 Pass {
#programs "GLSL/Unlit.glsl" COLOR
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
}
}
