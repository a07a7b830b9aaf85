#pragma once
// Fixtures of the procedural-material tests: the texture tests' recording
// device and object model with the procedural classes registered too.
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"

using ProceduralTest = TextureTest;
