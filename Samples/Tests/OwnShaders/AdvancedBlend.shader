// Multiplies what is behind by _Color with the advanced multiply equation,
// else (where the device cannot) draws "Unlit/Color". The Blend line turns
// blending on; an advanced equation ignores its factors.
Shader "Tests/Advanced Multiply" {
Properties { _Color ("Tint", Color) = (1,1,1,1) }
SubShader {
 Tags { "Queue" = "Transparent" }
 Pass {
  Blend One One
  BlendOp Multiply
  ZWrite Off
#programs "Multiplied.glsl"
 }
}
Fallback "Unlit/Color"
}
