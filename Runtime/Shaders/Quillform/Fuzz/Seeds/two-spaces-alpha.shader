Shader "a" { SubShader { Pass { SetTexture [_A] { Combine Previous  Alpha } } } }
