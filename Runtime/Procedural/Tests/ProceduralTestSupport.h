#pragma once
// Fixtures of the procedural-material tests: the texture tests' recording
// device and object model with the procedural classes registered too.
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"

using ProceduralTest = TextureTest;
