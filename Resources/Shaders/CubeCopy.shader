Shader "Hidden/CubeCopy" {
Properties { _MainTex ("Main", Cube) = "" {} _Level ("Level", Float) = 0 }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/CubeFilter.glsl" COPY
 }
}
}
