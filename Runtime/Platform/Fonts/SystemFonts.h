#pragma once
// The device's installed fonts for the font engine: the face that serves a
// family in a style, every installed face, and the device font names that
// close the font engine's fallback list. The font engine loads the files.
// Threading: any thread.

#include <string>
#include <vector>

struct SystemFontInfo
{
    std::string fontName;    // the face's unique name
    std::string familyName;
    std::string styleName;
    std::string path;        // the font file; empty when its path exceeds 255 bytes
    bool bold = false;
    bool italic = false;

    // The empty record means "not found".
    bool IsEmpty() const { return fontName.empty() && familyName.empty() && styleName.empty() && path.empty() && !bold && !italic; }
};

// The face of `family` that best fits the style; the empty record when the
// device has no such family. A family without the asked face answers
// another of its faces, whose own flags the record carries. The device's
// own system faces (those the fallback names name) answer the installed
// faces that stand in for them, under the stand-in's own family name.
SystemFontInfo FindSystemFont(const std::string& family, bool bold, bool italic);
// One record per face of every family, families and faces in the system's order.
std::vector<SystemFontInfo> GetSystemFonts();
// Seven names, then a null entry.
const char* const* GetFallbackFontNames();
