Shader "a" { SubShader { Pass {
ZTest [p]
Less } } }
