Shader "Hidden/Test" {
SubShader { Pass {
	// a \ stays
} }
}
