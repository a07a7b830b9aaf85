Shader "Skybox/6 Sided" {
Properties {
 _FrontTex ("Front [+Z]", 2D) = "grey" {}
 _BackTex ("Back [-Z]", 2D) = "grey" {}
 _LeftTex ("Left [+X]", 2D) = "grey" {}
 _RightTex ("Right [-X]", 2D) = "grey" {}
 _UpTex ("Up [+Y]", 2D) = "grey" {}
 _DownTex ("Down [-Y]", 2D) = "grey" {}
}
SubShader {
 Tags { "Queue" = "Background" "RenderType" = "Background" }
 Pass { ZWrite Off Cull Off
#programs "GLSL/Skybox.glsl" SIDE_TEXTURE=_FrontTex
 }
 Pass { ZWrite Off Cull Off
#programs "GLSL/Skybox.glsl" SIDE_TEXTURE=_BackTex
 }
 Pass { ZWrite Off Cull Off
#programs "GLSL/Skybox.glsl" SIDE_TEXTURE=_LeftTex
 }
 Pass { ZWrite Off Cull Off
#programs "GLSL/Skybox.glsl" SIDE_TEXTURE=_RightTex
 }
 Pass { ZWrite Off Cull Off
#programs "GLSL/Skybox.glsl" SIDE_TEXTURE=_UpTex
 }
 Pass { ZWrite Off Cull Off
#programs "GLSL/Skybox.glsl" SIDE_TEXTURE=_DownTex
 }
}
}
