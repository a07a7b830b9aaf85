Shader "T" { SubShader { Pass {
Program "vp" { SubProgram "gles" { "first" } }
Program "vp" { SubProgram "gles" { Keywords { "SHADOWS_DEPTH" } Bind "vertex" Vertex Vector 3 [_Color] ConstBuffer "CB" 64 Matrix 0 [_M] 3 SetTexture 0 [_MainTex] 2D 1 "second" }
SubProgram "d3d11" { Keywords { "X" } "skip" } }
Program "fp" { SubProgram { Vector 99999 [_A] } }
} } }
