Shader "a" { SubShader { Stencil { Pass Replace Comp Always } Pass {} } }
