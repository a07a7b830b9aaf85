Shader "T" { SubShader { Pass {
Blend SrcAlpha/* a /* b *þÿÿÿ/*/ #line 4 OneMinusSrc,Aphal One Zero BlendOp [_U0ni