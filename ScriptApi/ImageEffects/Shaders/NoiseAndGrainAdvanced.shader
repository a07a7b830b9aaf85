Shader "Hidden/Noise And Grain Advanced" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _NoiseTex ("Noise", 2D) = "grey" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/NoiseAndGrainAdvanced.glsl" PASS=0 GRAIN_CELLS
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/NoiseAndGrainAdvanced.glsl" PASS=1 GRAIN_CELLS
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/NoiseAndGrainAdvanced.glsl" PASS=2 GRAIN_CELLS
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/NoiseAndGrainAdvanced.glsl" PASS=3 GRAIN_CELLS
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/NoiseAndGrainAdvanced.glsl" PASS=4
 }
}
}
