Shader "Hidden/Noise And Grain" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _NoiseTex ("Noise", 2D) = "grey" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/NoiseAndGrain.glsl" PASS=0 GRAIN_CELLS
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/NoiseAndGrain.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/NoiseAndGrain.glsl" PASS=2 GRAIN_CELLS
 }
}
}
