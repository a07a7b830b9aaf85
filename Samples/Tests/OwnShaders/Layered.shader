// Two passes: the base colour scaled and shifted by the other properties,
// then _Add added over it.
Shader "Tests/Layered" {
Properties {
 _Color ("Base", Color) = (0.5,0,0,1)
 _Add ("Added", Color) = (0,0.5,0,1)
 _Gain ("Gain", Range(0, 2)) = 1
 _Shift ("Shift", Vector) = (0,0,0.25,0)
 _Level ("Level", Float) = 0
}
SubShader {
 Tags { "RenderType" = "Opaque" }
 Pass {
#programs "Colour.glsl" SCALED
 }
 Pass {
  Blend One One
  ZWrite Off
#programs "Colour.glsl" ADDED
 }
}
}
