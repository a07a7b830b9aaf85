/*
 * Turns the host's font descriptors into plain records, either for the one face matched to a
 * family and style or for every listed face. Both ways go through RecordOf, so the path and style
 * rules are the same.
 */
#include "Runtime/Platform/Fonts/SystemFonts.h"

#include "Kits/HostOS/Core/FontCollection.h"

namespace
{
// The longest file path a record carries, in bytes.
const size_t kMaxFontPathBytes = 255;

SystemFontInfo RecordOf(const hostos::FontDescriptor& descriptor)
{
    SystemFontInfo info;
    info.fontName = descriptor.name;
    info.familyName = descriptor.family;
    info.styleName = descriptor.style;
    // A longer path is left out whole, because a shortened one would name a different file.
    if (descriptor.path.size() <= kMaxFontPathBytes)
        info.path = descriptor.path;
    // Without traits both flags stay false.
    if (descriptor.hasTraits)
    {
        info.bold = (descriptor.symbolicTraits & hostos::kFontTraitBold) != 0;
        info.italic = (descriptor.symbolicTraits & hostos::kFontTraitItalic) != 0;
    }
    return info;
}
}

SystemFontInfo FindSystemFont(const std::string& family, bool bold, bool italic)
{
    const unsigned traits = (italic ? hostos::kFontTraitItalic : 0u) | (bold ? hostos::kFontTraitBold : 0u);
    const auto descriptor = hostos::matchFontDescriptor(family, traits);
    return descriptor ? RecordOf(*descriptor) : SystemFontInfo();
}

std::vector<SystemFontInfo> GetSystemFonts()
{
    std::vector<SystemFontInfo> fonts;
    // A name for which the host has no descriptor is skipped.
    for (const std::string& family : hostos::fontFamilyNames())
        for (const std::string& name : hostos::fontNamesForFamily(family))
            if (const auto descriptor = hostos::fontDescriptorWithName(name))
                fonts.push_back(RecordOf(*descriptor));
    return fonts;
}

const char* const* GetFallbackFontNames()
{
    // Static, so the returned pointer stays valid for the whole process.
    static const char* const kNames[] = {"Hiragino Kaku Gothic ProN", "Heiti TC", ".Sukhumvit Set UI", "AppleGothic",
                                         "Noto Sans Yi", "Helvetica", ".LastResort", nullptr};
    return kNames;
}
