Shader "Sprites/Default" {
Properties {
 _MainTex ("Sprite Texture", 2D) = "white" {}
 _Color ("Tint", Color) = (1, 1, 1, 1)
 _AlphaTex ("External Alpha", 2D) = "white" {}
 _AlphaSplitEnabled ("Alpha Split Enabled", Float) = 0
}
SubShader {
 Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" "CanUseSpriteAtlas" = "True" }
 Pass { Cull Off Lighting Off ZWrite Off Blend One OneMinusSrcAlpha
#programs "GLSL/Textured.glsl" VERTEX_COLOR TINT ALPHA_SPLIT PREMULTIPLY
 }
}
}
