Shader "Water/Planar Water" {
Properties {
 _WaveScale ("Wave scale", Float) = 0.063
 _WaveSpeed ("Wave speed (map 1 x,y; map 2 x,y)", Vector) = (19, 9, -16, -7)
 _HorizonColor ("Flat water colour", Color) = (0.17, 0.46, 0.58, 1)
 _ReflectionTex ("Reflection", 2D) = "black" {}
 _RefractionTex ("Refraction", 2D) = "black" {}
}
SubShader {
 Tags { "WaterMode" = "Refractive" "RenderType" = "Opaque" }
 Pass { Cull Off
#programs "GLSL/PlanarWater.glsl"
#variants WATER_FLAT | WATER_REFLECTIVE | WATER_REFRACTIVE
 }
}
}
