Shader "a" {
 SubShader {
 }
}
