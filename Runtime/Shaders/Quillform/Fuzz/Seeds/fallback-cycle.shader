Shader "C" {
SubShader { UsePass "A/P" UsePass "Self/P" Pass { Name "Q" Tags { "LightMode" = "ForwardAdd" }
  Program "vp" { SubProgram "gles3" { Keywords { "SPOT" "SHADOWS_NATIVE" } "!!GLES3 v" } SubProgram "gles3" { "vs_1_1 old" } }
  Program "fp" { SubProgram "gles3" { "!!GLES3" } } } GrabPass { "_Behind" } }
SubShader { Tags { "Queue" = "Geometry+99999999999" } UsePass "NoSlash" }
Fallback "B"
}
