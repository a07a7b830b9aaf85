Shader "Hidden/Legacy Bokeh" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off Blend One One
#programs "GLSL/LegacyBokeh.glsl"
 }
}
}
