Shader "Hidden/CubeBlur" {
Properties { _MainTex ("Main", Cube) = "" {} _Texel ("Texel", Float) = 0.0078125 _Level ("Level", Float) = 0 _Scale ("Scale", Float) = 1 _Radius ("Radius", Float) = 3 }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/CubeFilter.glsl" BLUR
 }
}
}
