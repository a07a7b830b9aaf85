#pragma once
// The fonts-and-UI family: `font <local ID> <name> <font file> [size <1..500>]
// [texture <local ID>] [material <local ID>]` lines (a Font asset with its
// glyph texture and material, by the context's font writer, Tools/FontImport)
// and `guiskin <local ID> script <MonoScript local ID> textures <first local
// ID> [font <local ID>]` lines (the default GUI skin with its textures, by
// the context's skin writer, Tools/SkinImport), written after the file's
// sprites. The UI's own objects (canvases, texts, images) are objects of the
// file. Single-threaded.
#include "Tools/DataBuilder/StatementFamily.h"

bool ParseFontStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
// A font draws only with its glyph texture and a material that draws it: a
// font line without `texture` gets its texture, and one without `material` a
// material of the built-in font shader over that texture (through the file's
// reference to the built-in resources), each at the local ID after the
// file's highest. Run once the whole description is read.
bool DescribeFontDefaults(DescribedFile& file, std::string& error);
bool ParseSkinStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);

bool WriteDescribedFonts(FileBuild& build, std::string& error);
bool WriteDescribedSkins(FileBuild& build, std::string& error);
