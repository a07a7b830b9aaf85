/*
 * Turns inline markup into a flat list of format changes and folds those changes into a stack of
 * formats. ParseRichText walks the text once: MatchTagName recognises a tag, the value helpers
 * read what follows it, and a change with the tag's position and flags is appended. Nesting is
 * judged only after the whole walk, and one mismatch discards the entire list.
 * TextFormatStack::Apply then expects the changes in list order, since a closing change undoes
 * whatever was pushed last.
 */
#include "Runtime/Text/RichText.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/Foundation/Color/ColorString.h"

namespace
{
// Tag names, and image attribute names, in the order they are tried; the
// position is the tag kind.
const char* const kTagNames[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
const int kTagNameCount = 10;
// Values index kTagNames, so both must keep the same order. The kinds from kTagX on are image
// attributes, not tags of their own.
enum TagKind
{
    kTagBold = 0,
    kTagItalic,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagImage,
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
};
// Indexed by tag kind and covers only kTagBold to kTagImage; callers must rule out higher kinds
// first.
const int kFlagsOfKind[] = {kFormatBold, kFormatItalic, kFormatColor, kFormatSize, kFormatMaterial, kFormatImage};

class MarkupScanner
{
public:
    MarkupScanner(const uint16_t* text, int length) : m_Text(text), m_Length(length) {}

    // Whether the name matches at `index`, ASCII case ignored (low 8 bits).
    bool NameAt(int index, const char* name) const
    {
        for (; *name; ++name, ++index)
        {
            if (index >= m_Length)
                return false;
            int c = m_Text[index] & 0xFF;
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
            if (c != *name)
                return false;
        }
        return true;
    }

    // Past the end it gives -1, which equals no character, so callers can compare the result
    // without a length check.
    int CharAt(int index) const { return index < m_Length ? m_Text[index] : -1; }

    // The value from `index` up to ">" (and a space inside image attributes);
    // one pair of matching quotes around it is dropped.
    std::string ReadValue(int& index, bool stopAtSpace) const
    {
        std::string value;
        while (index < m_Length && m_Text[index] != '>' && !(stopAtSpace && m_Text[index] == ' '))
            value.push_back(char(m_Text[index++] & 0xFF));
        // The minimum of 3 means at least one character between the quotes: "7" in quotes becomes
        // 7, while an empty pair of quotes stays as it is.
        if (value.size() >= 3 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
            value = value.substr(1, value.size() - 2);
        return value;
    }

private:
    const uint16_t* m_Text;
    int m_Length;
};

ColorRGBA32 ParseColorValue(const std::string& value)
{
    ColorRGBA32 color;
    ParseColorString(value.c_str(), color);
    return color;
}

int ParseIntegerValue(const std::string& value)
{
    // Text that does not start with a number gives 0, which for a size stands for the layout's
    // font size.
    return std::atoi(value.c_str());
}

void ParseFloatValue(const std::string& value, float& target)
{
    // When no number can be read, the target keeps its earlier value, so a bad width leaves the
    // default of 1.
    std::sscanf(value.c_str(), "%f", &target);
}

// The attributes of an image tag, from `index` to ">"; sets flags 4, 8, 16.
void ParseImageAttributes(const MarkupScanner& scanner, int length, int& index, TextFormatChange& change)
{
    while (index < length && scanner.CharAt(index) != '>')
    {
        int kind = 0;
        // A name counts only with "=" directly after it. The loop ends at kTagNameCount when no
        // name fits.
        while (kind < kTagNameCount &&
               !(scanner.NameAt(index, kTagNames[kind]) &&
                 scanner.CharAt(index + int(std::char_traits<char>::length(kTagNames[kind]))) == '='))
            ++kind;
        if (kind == kTagNameCount)
        {
            // Moving on by one character passes over the spaces between attributes and any unknown
            // text.
            ++index;
            continue;
        }
        index += int(std::char_traits<char>::length(kTagNames[kind])) + 1;
        const std::string value = scanner.ReadValue(index, true);
        TextFormat& format = change.format;
        switch (kind)
        {
            case kTagColor: format.color = ParseColorValue(value); change.flags |= kFormatColor; break;
            case kTagSize: format.size = ParseIntegerValue(value); change.flags |= kFormatSize; break;
            case kTagMaterial: format.material = ParseIntegerValue(value); change.flags |= kFormatMaterial; break;
            case kTagX: ParseFloatValue(value, format.imageX); break;
            case kTagY: ParseFloatValue(value, format.imageY); break;
            case kTagWidth: ParseFloatValue(value, format.imageWidth); break;
            case kTagHeight: ParseFloatValue(value, format.imageHeight); break;
            default: break;  // "b", "i" and "quad" carry nothing here
        }
    }
}

// The tag kind whose name ends properly at `index`; -1 when none does.
int MatchTagName(const MarkupScanner& scanner, int index, bool closing)
{
    for (int kind = 0; kind < kTagNameCount; ++kind)
    {
        if (!scanner.NameAt(index, kTagNames[kind]))
            continue;
        const int next = scanner.CharAt(index + int(std::char_traits<char>::length(kTagNames[kind])));
        // A value may follow only an opening tag, and a space only "quad", whose attributes come
        // after it. Thus "<bold>" is not taken for "b", because "o" follows the name.
        if ((next == '=' && !closing) || next == '>' || (next == ' ' && kind == kTagImage))
            return kind;
    }
    return -1;
}

// Keeps the flags of the tags still open; a closing change must carry exactly those of the
// innermost one. "<b><i></b></i>" fails at "</b>": the innermost flags are 2, the closing ones 1.
// A tag left open fails as well.
bool IsProperlyNested(const std::vector<TextFormatChange>& changes)
{
    std::vector<int> open;
    for (const TextFormatChange& change : changes)
    {
        if (!(change.flags & kFormatClosing))
        {
            open.push_back(change.flags);
            continue;
        }
        if (open.empty() || open.back() != (change.flags & ~kFormatClosing))
            return false;
        open.pop_back();
    }
    return open.empty();
}
}

void ParseRichText(const uint16_t* text, int length, std::vector<TextFormatChange>& changes)
{
    changes.clear();
    const MarkupScanner scanner(text, length);
    int j = 0;
    while (j < length)
    {
        // A "<" as the last character cannot begin a tag; leaving here also keeps the read of
        // text[j + 1] within the text.
        if (text[j] != '<' || j + 1 >= length)
        {
            ++j;
            continue;
        }
        const bool closing = text[j + 1] == '/';
        int index = j + (closing ? 2 : 1);
        const int kind = MatchTagName(scanner, index, closing);
        if (kind < 0)
        {
            ++j;
            continue;
        }
        TextFormatChange change;
        change.start = j;
        // Attribute names have no entry in kFlagsOfKind. A closing flag alone leaves 0 after
        // masking, which no open tag has, so the nesting check fails.
        if (kind >= kTagX)
            change.flags = kFormatClosing;  // matches nothing: the markup is invalid
        else
            change.flags = kFlagsOfKind[kind] | (closing ? kFormatClosing : 0);
        index += int(std::char_traits<char>::length(kTagNames[kind]));
        if (!closing)
        {
            // A value starts after the "="; a tag written without one has an empty value.
            const bool valued = scanner.CharAt(index) == '=';
            switch (kind)
            {
                case kTagColor:
                    index += valued;
                    change.format.color = ParseColorValue(valued ? scanner.ReadValue(index, false) : "");
                    break;
                case kTagSize:
                    index += valued;
                    change.format.size = ParseIntegerValue(valued ? scanner.ReadValue(index, false) : "");
                    break;
                case kTagMaterial:
                    index += valued;
                    change.format.material = ParseIntegerValue(valued ? scanner.ReadValue(index, false) : "");
                    break;
                case kTagImage: ParseImageAttributes(scanner, length, index, change); break;
                default: break;
            }
        }
        // The index stands on the ">" here, hence the + 1. For "<size=20>" at 0, the value starts
        // at 6, the ">" is at 8 and the length is 9.
        change.length = index - change.start + 1;
        changes.push_back(change);
        if (kind == kTagImage && !closing)
        {
            // An image has no closing tag in the text, so its end is recorded at once. Copying the
            // change keeps attribute flags too: with a color both records carry 32 | 4, as the
            // nesting check needs. A written "</quad>" finds no open image and makes the markup
            // invalid.
            TextFormatChange imageEnd = change;
            imageEnd.flags |= kFormatClosing;
            imageEnd.length = 0;
            changes.push_back(imageEnd);
        }
        j = index + 1;
    }
    if (!IsProperlyNested(changes))
        changes.clear();
}

void TextFormatStack::Apply(const TextFormatChange& change)
{
    if (change.flags & kFormatClosing)
    {
        // The bottom format is never popped, so Top() has a format to return even after surplus
        // closing changes.
        if (m_Formats.size() > 1)
            m_Formats.pop_back();
        return;
    }
    // Starting from a copy of the top lets nested tags add up: italic inside bold gives style 1 |
    // 2 = 3.
    TextFormat top = m_Formats.back();
    if (change.flags & kFormatBold)
        top.style |= 1;
    if (change.flags & kFormatItalic)
        top.style |= 2;
    if (change.flags & kFormatColor)
        top.color = change.format.color;
    if (change.flags & kFormatSize)
        top.size = change.format.size;
    if (change.flags & kFormatMaterial)
        top.material = change.format.material;
    // Pushed even when nothing changed, as for an image without attributes, because its closing
    // record will pop one entry.
    m_Formats.push_back(top);
}
