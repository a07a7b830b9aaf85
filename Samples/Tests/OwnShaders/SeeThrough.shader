// _Color blended by its alpha over what is behind.
Shader "Tests/See Through" {
Properties { _Color ("Tint", Color) = (1,1,1,0.5) }
SubShader {
 Tags { "Queue" = "Transparent" }
 Pass {
  Blend SrcAlpha OneMinusSrcAlpha
  ZWrite Off
#programs "Colour.glsl"
 }
}
}
