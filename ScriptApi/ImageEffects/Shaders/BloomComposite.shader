Shader "Hidden/Bloom Composite" {
Properties { _MainTex ("Base (RGB)", 2D) = "white" {} _ColorBuffer ("Colour buffer", 2D) = "white" {} }
SubShader {
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BloomComposite.glsl" PASS=0
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BloomComposite.glsl" PASS=1
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BloomComposite.glsl" PASS=2
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BloomComposite.glsl" PASS=3
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BloomComposite.glsl" PASS=4
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BloomComposite.glsl" PASS=5
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BloomComposite.glsl" PASS=6
 }
 Pass { ZTest Always Cull Off ZWrite Off Blend DstColor Zero
#programs "GLSL/BloomComposite.glsl" PASS=7
 }
 Pass { ZTest Always Cull Off ZWrite Off 
#programs "GLSL/BloomComposite.glsl" PASS=8
 }
 Pass { ZTest Always Cull Off ZWrite Off Blend One One
#programs "GLSL/BloomComposite.glsl" PASS=9
 }
 Pass { ZTest Always Cull Off ZWrite Off BlendOp Max Blend One One
#programs "GLSL/BloomComposite.glsl" PASS=10
 }
}
}
