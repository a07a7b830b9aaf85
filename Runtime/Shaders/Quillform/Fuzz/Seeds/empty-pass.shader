Shader "Name" { SubShader { Pass { } } }
