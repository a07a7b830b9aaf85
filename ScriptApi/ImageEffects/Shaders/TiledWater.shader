Shader "Water/Tiled Water" {
Properties {
 _BaseColor ("Water colour", Color) = (0.1, 0.3, 0.4, 1)
 _ReflectionTex ("Reflection", 2D) = "black" {}
 _WaveDirection ("Wave direction", Vector) = (0, 0, 1, 0)
}
 SubShader { Tags { "RenderType" = "Opaque" } LOD 501
 Pass { Cull Off
#programs "GLSL/TiledWater.glsl" WATER_SHADE=1.0
#variants WATER_FLAT | WATER_REFLECTIVE
 }
}
 SubShader { Tags { "RenderType" = "Opaque" } LOD 301
 Pass { Cull Off
#programs "GLSL/TiledWater.glsl" WATER_SHADE=0.75
#variants WATER_FLAT | WATER_REFLECTIVE
 }
}
 SubShader { Tags { "RenderType" = "Opaque" } LOD 201
 Pass { Cull Off
#programs "GLSL/TiledWater.glsl" WATER_SHADE=0.5
#variants WATER_FLAT | WATER_REFLECTIVE
 }
}
}
