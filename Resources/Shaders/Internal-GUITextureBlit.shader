Shader "Hidden/Internal-GUITextureBlit" {
Properties { _MainTex ("Texture", 2D) = "white" {} }
SubShader {
 Tags { "Queue" = "Overlay" }
 Pass { ZTest Always Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha
#programs "GLSL/Textured.glsl" VERTEX_COLOR GUI_CLIP OPAQUE_TEXTURE
 }
}
}
