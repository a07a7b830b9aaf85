Shader "GUI/Text Shader" {
Properties { _MainTex ("Font Texture", 2D) = "white" {} _Color ("Text Color", Color) = (1, 1, 1, 1) }
SubShader {
 Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
 Pass { Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha
#programs "GLSL/Textured.glsl" VERTEX_COLOR TINT ALPHA_ONLY
 }
}
}
