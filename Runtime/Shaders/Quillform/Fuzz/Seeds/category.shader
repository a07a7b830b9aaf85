Shader "a" { Category { ZWrite Off Tags { "Queue" = "Geometry" }
SubShader { Tags { "Queue" = "Transparent" } LOD 200
Pass { } ZWrite On Pass { Name "second" } } } }
