#pragma once
// Shared fixtures of the GUI tests: the object model's classes the GUI makes
// objects of, registered once per process; the default font as the player
// has it (a dynamic font over Liberation Sans, entered as the built-in
// "Arial.ttf") with the text module installed; solid textures for style
// backgrounds and images.
#include <gtest/gtest.h>

#include "Runtime/Text/TextRenderingModule.h"

class Font;
class Texture2D;

// Materials, shaders, textures, meshes and fonts (with the font engine).
void RegisterGUITestClasses();

// A dynamic font over Liberation Sans with a glyph texture of its own.
Font* NewLiberationFont(int size);
void DestroyFontAndTexture(Font* font);
// A texture of the size (its pixels are not uploaded anywhere).
Texture2D* NewTexture(int width, int height);

// The text module installed and, unless a test removes it, the default font
// entered as the built-in "Arial.ttf" at 16 pixels.
class GUITextTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterGUITestClasses(); }
    void SetUp() override;
    void TearDown() override;
    // Takes the built-in "Arial.ttf" away: no font anywhere.
    void RemoveDefaultFont();

    TextRenderingModule textModule;
    Font* font = nullptr;
};
