Shader "Self" { Properties { _MainTex ("t", 2D) = "white" {} _C ("c", Color) = (1,1,1,1) }
SubShader { Pass { Cull [_Cull] Stencil { Ref [_Ref] Comp Equal } Program "vp" { SubProgram "gles3" { "!!GLES3 v" } } Program "fp" { SubProgram "gles3" { "!!GLES3" } } } }
Fallback "Self"
}
