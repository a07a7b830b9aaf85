Shader "a" { Properties {
_V ("v", Float) = (1, 2, 3)
_I ("i", Int) = 2
_R ("r", Range (0, 5)) = 1.5
[HideInInspector] [Foo] [srgb] _T ("t", 2D) = "white" { TexGen SphereMap }
} }
