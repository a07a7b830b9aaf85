Shader "T" { SubShader { Pass {
Blend SrcAlpha OneMinusSrcAlpha, One Zero BlendOp Max, [_Op] ColorMask RGB
Cull Front ZTest Greater AlphaTest GEqual [_Cutoff] Offset -1, [_Units] Lighting On
Stencil { Ref 3 Comp Equal PassFront IncrWrap ZFailBack [_Z] }
Fog { Mode Linear Range 1, 2 Color (1, 0, 0) }
Material { Diffuse [_Color] Shininess 0.5 } ColorMaterial AmbientAndDiffuse
BindChannels { Bind "Normal", Normal Bind "Normal", Color }
SetTexture [_MainTex] { Combine Texture * Primary, Texture }
SetTexture [_B] { Combine Previous Lerp (Texture) One - Constant Double ConstantColor (1, 2, 3, 4) }
} } }
