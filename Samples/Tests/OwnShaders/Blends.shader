// Multiplies what is behind by _Color.
Shader "Tests/Multiply" {
Properties { _Color ("Tint", Color) = (1,0.5,0.5,1) }
SubShader {
 Tags { "Queue" = "Transparent" }
 Pass {
  Blend DstColor Zero
  ZWrite Off
#programs "Colour.glsl"
 }
}
}
