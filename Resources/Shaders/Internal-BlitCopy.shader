Shader "Hidden/BlitCopy" {
Properties { _MainTex ("Texture", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off
#programs "GLSL/Textured.glsl"
 }
}
}
