// The passes every lit legacy shader uses (its Properties name what they
// read: see GLSL/Lit.glsl): the forward base pass, one pass per additional
// pixel light, and the shadow caster. Blending and depth writes come from
// the using shader's hidden _SrcBlend, _DstBlend and _ZWrite values.
Shader "Hidden/Legacy Shaders/Lit" {
SubShader {
 Pass {
  Name "FORWARD"
  Tags { "LightMode" = "ForwardBase" }
  Blend [_SrcBlend] [_DstBlend] ZWrite [_ZWrite]
#programs "GLSL/Lit.glsl" FORWARD_BASE
#include "Include/ForwardBaseVariants.inc"
 }
 Pass {
  Name "FORWARD_DELTA"
  Tags { "LightMode" = "ForwardAdd" }
  Blend [_SrcBlend] One ZWrite Off
#programs "GLSL/Lit.glsl" FORWARD_ADD
#include "Include/ForwardAddVariants.inc"
 }
 Pass {
  Name "SHADOWCASTER"
  Tags { "LightMode" = "ShadowCaster" }
  ZWrite On ZTest LEqual
#programs "GLSL/ShadowCaster.glsl"
#variants _ | SHADOWS_CUBE
 }
 Pass {
  Name "META"
  Tags { "LightMode" = "Meta" }
  Cull Off
#programs "GLSL/Meta.glsl"
 }
}
}
