/*
 * Reads and writes the XML list of targets with their names and sizes, using a small parser for
 * just the form needed. An XmlCursor moves once through the text; ReadStartTag, ReadEndTag and
 * ReadTarget advance it or consult it, and report errors with the line it stands on.
 * ParseDataSetDescription drives them and hands over its targets only if the whole text is
 * accepted. FormatDataSetDescription writes text in the same form, escaping names that
 * DecodeEntities later restores.
 */
#include "Kits/Tracking/DataSets/DataSetDescription.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

namespace tracking
{
namespace
{
constexpr const char* kRootElement = "TargetSet";
constexpr const char* kTargetElement = "Target";
constexpr size_t kMaxNameBytes = 255;

// A cursor over the description text that knows its line for error messages.
class XmlCursor
{
public:
    // The text is held by reference and must outlive the cursor.
    explicit XmlCursor(const std::string& text) : m_Text(text) {}

    bool AtEnd() const { return m_Pos >= m_Text.size(); }
    // The end reads as a zero character, so callers can compare with the character they expect
    // without testing AtEnd first.
    char Peek() const { return AtEnd() ? '\0' : m_Text[m_Pos]; }
    // compare throws if the position lies past the end; Advance is clamped for that reason. Near
    // the end it compares only what is left, which then does not match.
    bool StartsWith(const char* s) const { return m_Text.compare(m_Pos, std::char_traits<char>::length(s), s) == 0; }
    void Advance(size_t n) { m_Pos = std::min(m_Pos + n, m_Text.size()); }

    void SkipSpace()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n'))
            ++m_Pos;
    }

    // Skips white space, comments and processing instructions between elements.
    bool SkipMisc(std::string* error)
    {
        // Loops because comments, instructions and white space may follow each other in any order.
        // Success means only that none is next; the end of the text counts as success too.
        for (;;)
        {
            SkipSpace();
            const char* close = StartsWith("<!--") ? "-->" : StartsWith("<?") ? "?>" : nullptr;
            if (!close)
                return true;
            size_t end = m_Text.find(close, m_Pos);
            if (end == std::string::npos)
                return Fail("unterminated comment or declaration", error);
            m_Pos = end + std::char_traits<char>::length(close);
        }
    }

    // Takes the longest run of name characters, with no special rule for the first one. False
    // means that none was found and the cursor has not moved.
    bool ReadName(std::string* name)
    {
        size_t start = m_Pos;
        // The cast is needed because isalnum is undefined for negative values, which bytes of
        // UTF-8 text can be where char is signed. Bytes outside ASCII are thus not counted on in
        // element or attribute names, only in values.
        while (!AtEnd() && (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_' || Peek() == '-' || Peek() == ':' || Peek() == '.'))
            ++m_Pos;
        *name = m_Text.substr(start, m_Pos - start);
        return !name->empty();
    }

    bool Fail(const std::string& what, std::string* error) const
    {
        int line = 1;
        for (size_t i = 0; i < m_Pos && i < m_Text.size(); ++i)
            line += m_Text[i] == '\n';
        *error = "line " + std::to_string(line) + ": " + what;
        return false;
    }

private:
    const std::string& m_Text;
    size_t m_Pos = 0;
};

// Decodes in one pass and does not look at its output again: "&amp;lt;" becomes "&lt;", not "<".
// Any other '&', including numeric references such as "&#65;", makes it return false.
bool DecodeEntities(const std::string& raw, std::string* out)
{
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    out->clear();
    for (size_t i = 0; i < raw.size();)
    {
        if (raw[i] != '&')
        {
            out->push_back(raw[i++]);
            continue;
        }
        bool known = false;
        for (const auto& [entity, c] : kEntities)
        {
            // An entity cut off by the end of the text, such as "&am", compares unequal and so
            // counts as unknown.
            if (raw.compare(i, std::char_traits<char>::length(entity), entity) == 0)
            {
                out->push_back(c);
                i += std::char_traits<char>::length(entity);
                known = true;
                break;
            }
        }
        if (!known)
            return false;
    }
    return true;
}

// Works character by character, so the '&' of an entity just written is not escaped again. Both
// kinds of quote are escaped, so the result fits an attribute quoted either way.
std::string EncodeEntities(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// Reads "<Name attr='v' ...>" or "<Name .../>" after the '<'. Sets *selfClosing.
bool ReadStartTag(XmlCursor& cursor, std::string* name, std::map<std::string, std::string>* attributes,
                  bool* selfClosing, std::string* error)
{
    if (!cursor.ReadName(name))
        return cursor.Fail("element name expected", error);
    // Callers reuse one map for all tags; without this, attributes of the previous element would
    // show up here as duplicates.
    attributes->clear();
    for (;;)
    {
        cursor.SkipSpace();
        if (cursor.StartsWith("/>"))
        {
            cursor.Advance(2);
            *selfClosing = true;
            return true;
        }
        if (cursor.Peek() == '>')
        {
            cursor.Advance(1);
            *selfClosing = false;
            return true;
        }
        std::string key;
        if (!cursor.ReadName(&key))
            return cursor.Fail("attribute name or end of tag expected in <" + *name + ">", error);
        cursor.SkipSpace();
        if (cursor.Peek() != '=')
            return cursor.Fail("'=' expected after attribute " + key, error);
        cursor.Advance(1);
        cursor.SkipSpace();
        char quote = cursor.Peek();
        if (quote != '"' && quote != '\'')
            return cursor.Fail("quoted value expected for attribute " + key, error);
        cursor.Advance(1);
        std::string raw;
        // A value ends only at the quote that opened it, so the other kind may appear inside.
        // Stopping at '<', which XML forbids in a value, reports a missing quote near its place
        // instead of running on through later tags.
        while (!cursor.AtEnd() && cursor.Peek() != quote && cursor.Peek() != '<')
        {
            raw.push_back(cursor.Peek());
            cursor.Advance(1);
        }
        if (cursor.Peek() != quote)
            return cursor.Fail("unterminated value of attribute " + key, error);
        cursor.Advance(1);
        std::string value;
        if (!DecodeEntities(raw, &value))
            return cursor.Fail("unknown character reference in attribute " + key, error);
        // emplace leaves an existing key alone and says so, which exposes a repeated attribute.
        if (!attributes->emplace(key, value).second)
            return cursor.Fail("duplicate attribute " + key, error);
    }
}

bool ReadEndTag(XmlCursor& cursor, const std::string& name, std::string* error)
{
    // Only white space, comments and instructions may stand before the end tag, so a <Target> with
    // text or child elements is refused.
    if (!cursor.SkipMisc(error))
        return false;
    std::string expected = "</" + name;
    if (!cursor.StartsWith(expected.c_str()))
        return cursor.Fail("</" + name + "> expected", error);
    cursor.Advance(expected.size());
    cursor.SkipSpace();
    // Also catches longer names that begin alike: with name "Target", "</TargetSet>" passes the
    // prefix test above and fails here at the 'S'.
    if (cursor.Peek() != '>')
        return cursor.Fail("'>' expected to close </" + name, error);
    cursor.Advance(1);
    return true;
}

// Shortest text that reads back to the same float, independent of the locale.
std::string FormatSize(float value)
{
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

bool ParseSize(const std::string& text, float* value)
{
    double parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be the number, so "12cm" and "12 " fail. from_chars also reads "inf" and
    // "nan"; the isfinite test is needed for the latter, since comparisons with NaN are false and
    // would let it through.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed) || parsed <= 0 || parsed > 1e6)
        return false;
    *value = static_cast<float>(parsed);
    return true;
}

bool ReadTarget(XmlCursor& cursor, const std::map<std::string, std::string>& attributes, TargetDescription* target,
                std::string* error)
{
    // Returns a pointer into the map, or null for a missing attribute, so that absent and empty
    // values stay distinct. Attributes not asked for are ignored.
    auto get = [&](const char* key) -> const std::string* {
        auto it = attributes.find(key);
        return it == attributes.end() ? nullptr : &it->second;
    };
    const std::string* name = get("name");
    const std::string* width = get("width");
    const std::string* height = get("height");
    if (!name || !width || !height)
        return cursor.Fail("<Target> needs the attributes name, width and height", error);
    // The limit is in bytes of the decoded name, and equals the longest name the data file can
    // hold.
    if (name->empty() || name->size() > kMaxNameBytes)
        return cursor.Fail("target name must be 1 to 255 bytes", error);
    if (!ParseSize(*width, &target->width) || !ParseSize(*height, &target->height))
        return cursor.Fail("target '" + *name + "' needs a positive width and height", error);
    target->name = *name;
    return true;
}
}  // namespace

bool ParseDataSetDescription(const std::string& text, std::vector<TargetDescription>* targets, std::string* error)
{
    targets->clear();
    std::vector<TargetDescription> parsed;
    XmlCursor cursor(text);
    // Without this the mark would stand where '<' is expected and the file would be refused.
    if (cursor.StartsWith("\xEF\xBB\xBF"))
        cursor.Advance(3);  // UTF-8 byte-order mark, as some editors write it
    if (!cursor.SkipMisc(error))
        return false;
    std::string name;
    std::map<std::string, std::string> attributes;
    bool selfClosing = false;
    if (cursor.Peek() != '<')
        return cursor.Fail("<TargetSet> expected", error);
    cursor.Advance(1);
    if (!ReadStartTag(cursor, &name, &attributes, &selfClosing, error))
        return false;
    if (name != kRootElement)
        return cursor.Fail("root element must be <TargetSet>, found <" + name + ">", error);
    // A missing version is accepted as version 1. The count comes first because operator[] would
    // add an empty entry.
    if (attributes.count("version") && attributes["version"] != "1")
        return cursor.Fail("unsupported version " + attributes["version"], error);

    std::set<std::string> names;
    // A self-closing <TargetSet/> skips the loop and is refused further down for listing no
    // targets.
    while (!selfClosing)
    {
        if (!cursor.SkipMisc(error))
            return false;
        // Tested before the plain '<' below, which would match an end tag as well.
        if (cursor.StartsWith("</"))
        {
            if (!ReadEndTag(cursor, kRootElement, error))
                return false;
            break;
        }
        if (cursor.Peek() != '<')
            return cursor.Fail(cursor.AtEnd() ? "unexpected end of file, </TargetSet> missing" : "element expected", error);
        cursor.Advance(1);
        // Kept apart from selfClosing, which controls the loop: sharing it would end the list at
        // the first <Target .../>.
        bool targetSelfClosing = false;
        if (!ReadStartTag(cursor, &name, &attributes, &targetSelfClosing, error))
            return false;
        if (name != kTargetElement)
            return cursor.Fail("unexpected element <" + name + ">", error);
        TargetDescription target;
        if (!ReadTarget(cursor, attributes, &target, error))
            return false;
        if (!targetSelfClosing && !ReadEndTag(cursor, kTargetElement, error))
            return false;
        // Compares decoded names, so two spellings of one name, such as "A'B" and "A&apos;B",
        // count as duplicates.
        if (!names.insert(target.name).second)
            return cursor.Fail("duplicate target name '" + target.name + "'", error);
        parsed.push_back(std::move(target));
    }
    // Comments and white space may follow the root element; a second root or stray text may not.
    if (!cursor.SkipMisc(error))
        return false;
    if (!cursor.AtEnd())
        return cursor.Fail("content after </TargetSet>", error);
    if (parsed.empty())
        return cursor.Fail("the data set lists no targets", error);
    targets->swap(parsed);
    return true;
}

// Keeps the order of the targets and checks nothing: an empty list, a repeated or empty name, or a
// size that is not positive gives text that ParseDataSetDescription refuses.
std::string FormatDataSetDescription(const std::vector<TargetDescription>& targets)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TargetSet version=\"1\">\n";
    for (const TargetDescription& target : targets)
    {
        // Only the name can hold characters that need escaping; the sizes are plain numbers.
        text += "  <Target name=\"" + EncodeEntities(target.name) + "\" width=\"" + FormatSize(target.width) +
                "\" height=\"" + FormatSize(target.height) + "\"/>\n";
    }
    text += "</TargetSet>\n";
    return text;
}
}  // namespace tracking
