Shader "Hidden/CubeBlend" {
Properties { _TexA ("A", Cube) = "" {} _TexB ("B", Cube) = "" {} _value ("Value", Float) = 0.5 _Level ("Level", Float) = 0 }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/CubeFilter.glsl" BLEND
 }
}
}
