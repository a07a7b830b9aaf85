Shader "Hidden/Contrast Composite" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _Blurred ("Blurred", 2D) = "grey" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ContrastComposite.glsl"
 }
}
}
