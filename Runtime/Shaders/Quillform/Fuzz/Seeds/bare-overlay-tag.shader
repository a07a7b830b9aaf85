Shader "a" { SubShader { Tags { Queue = Overlay } Pass {} } }
