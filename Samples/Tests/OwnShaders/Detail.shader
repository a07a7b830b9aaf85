// Red in full detail, _Color at LOD 100 and below.
Shader "Tests/Detail" {
Properties { _Color ("Tint", Color) = (0,1,1,1) }
SubShader {
 LOD 300
 Pass {
#programs "Colour.glsl" SOLID_RED
 }
}
SubShader {
 LOD 100
 Pass {
#programs "Colour.glsl"
 }
}
}
