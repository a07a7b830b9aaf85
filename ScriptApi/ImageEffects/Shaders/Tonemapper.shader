Shader "Hidden/Tonemapper" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/Tonemapper.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/Tonemapper.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha
#programs "GLSL/Tonemapper.glsl" PASS=2
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/Tonemapper.glsl" PASS=3
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/Tonemapper.glsl" PASS=4
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/Tonemapper.glsl" PASS=5
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/Tonemapper.glsl" PASS=6
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/Tonemapper.glsl" PASS=7
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/Tonemapper.glsl" PASS=8
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/Tonemapper.glsl" PASS=9
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/Tonemapper.glsl" PASS=10
 }
}
}
