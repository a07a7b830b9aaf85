Shader "a" { Fallback "b", 2 Fallback Off Dependency "x" = "y" CustomEditor "E" }
