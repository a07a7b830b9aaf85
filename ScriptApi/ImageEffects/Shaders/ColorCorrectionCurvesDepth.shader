Shader "Hidden/Color Correction Curves Depth" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _RgbTex ("Channel curves", 2D) = "white" {} _RgbDepthTex ("Far channel curves", 2D) = "white" {} _ZCurve ("Depth weight", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/ColorCorrectionCurves.glsl" DEPTH
 }
}
}
