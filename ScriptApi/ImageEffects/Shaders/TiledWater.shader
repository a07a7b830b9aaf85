Shader "Water/Tiled Water" {
Properties {
 _BaseColor ("Water colour", Color) = (0.1, 0.3, 0.4, 1)
 _ReflectionTex ("Reflection", 2D) = "black" {}
 _WaveDirection ("Wave direction", Vector) = (0, 0, 1, 0)
}
 SubShader { Tags { "RenderType" = "Opaque" } LOD 501
 Pass { Cull Off
#programs "GLSL/TiledWater.glsl" PASS=0
#variants WATER_FLAT | WATER_REFLECTIVE
 }
}
 SubShader { Tags { "RenderType" = "Opaque" } LOD 301
 Pass { Cull Off
#programs "GLSL/TiledWater.glsl" PASS=1
#variants WATER_FLAT | WATER_REFLECTIVE
 }
}
 SubShader { Tags { "RenderType" = "Opaque" } LOD 201
 Pass { Cull Off
#programs "GLSL/TiledWater.glsl" PASS=2
#variants WATER_FLAT | WATER_REFLECTIVE
 }
}
}
