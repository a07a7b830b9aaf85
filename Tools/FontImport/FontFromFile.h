#pragma once
// The data builder's `font` line: a dynamic font whose font data is a font
// file's bytes, named by the line, looked up by the name without its
// extension ("Arial.ttf" -> "Arial") besides the family the file itself
// names at load, written through the font's own transfer; with `texture`,
// also its Alpha8 font texture, and with `material`, a reference to the
// material (described in the same file) that draws it. A library of its
// own (kyvex_fontimport, Tools/FontImport) so that the description library stays free of
// the text classes; the builder command hands it to building.
//
// Single-threaded (the object model's main thread).
#include "Tools/DataBuilder/DataDescription.h"

// A DescribedFontWriter: false, with the reason, for a file that cannot be
// read or that FreeType does not open as a font face.
bool WriteFontFromFile(const DescribedFont& font, const std::string& path, SerializedFileWriter& writer,
                       std::string& error);
