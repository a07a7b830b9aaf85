// Writes the red channel of _Color only.
Shader "Tests/Red Only" {
Properties { _Color ("Tint", Color) = (1,1,1,1) }
SubShader {
 Pass {
  ColorMask R
#programs "Colour.glsl"
 }
}
}
