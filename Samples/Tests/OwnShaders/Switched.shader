// _Color, or blue with SWITCH_BLUE, or green with SWITCH_GREEN.
Shader "Tests/Switched" {
Properties { _Color ("Tint", Color) = (1,0,0,1) }
SubShader {
 Pass {
#programs "Colour.glsl"
#variants _ | SWITCH_BLUE
#variants _ | SWITCH_GREEN
 }
}
}
