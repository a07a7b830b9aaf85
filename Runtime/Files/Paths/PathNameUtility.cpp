/*
 * Works on path text alone, with '/' as the separator, and does not touch any file system. Most
 * helpers return a new string, while SkipPathPrefix returns a pointer into its argument, valid
 * only as long as that text. NormalizePath is the largest: it strips Windows-style prefixes,
 * merges repeated slashes, splits the rest into components, resolves "." and "..", and joins what
 * is left.
 */
#include "Runtime/Files/Paths/PathNameUtility.h"

#include <cstring>

// Puts exactly one slash at the joint: "a" and "b", "a/" and "b", and "a/" and "/b" all give
// "a/b". An empty side returns the other unchanged.
std::string AppendPathComponent(std::string_view a, std::string_view b)
{
    if (a.empty())
        return std::string(b);
    if (b.empty())
        return std::string(a);
    std::string result(a);
    const bool aEnds = a.back() == '/';
    const bool bStarts = b.front() == '/';
    if (aEnds && bStarts)
        result.append(b.substr(1));
    else if (aEnds || bStarts)
        result.append(b);
    else
    {
        result.push_back('/');
        result.append(b);
    }
    return result;
}

// The extension is passed without its dot, since one is added here.
std::string AppendFileExtension(std::string_view path, std::string_view ext)
{
    std::string result(path);
    if (!ext.empty())
    {
        result.push_back('.');
        result.append(ext);
    }
    return result;
}

std::string GetPathNameExtension(std::string_view path)
{
    // Scans from the end and stops at the first slash, so a dot in a folder name does not count:
    // "a.b/c" has no extension, and "x.tar.gz" gives "gz".
    for (size_t i = path.size(); i-- > 0;)
    {
        if (path[i] == '/')
            return std::string();
        if (path[i] == '.')
            return std::string(path.substr(i + 1));
    }
    return std::string();
}

std::string RemoveFileExtension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return std::string(path);
    // A dot before the last slash belongs to a folder, so "a.b/c" comes back whole.
    const size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && slash > dot)
        return std::string(path);
    return std::string(path.substr(0, dot));
}

// A path that ends in a slash gives an empty string.
std::string GetLastPathComponent(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string RemoveLastPathComponent(std::string_view path)
{
    return RemoveLastPathComponentWithSeparators(path, "/");
}

std::string RemoveLastPathComponentWithSeparators(std::string_view path, std::string_view separators)
{
    // Trailing separators are skipped first, so "a/b/" gives "a", as "a/b" does. A single
    // component gives an empty string.
    size_t end = path.find_last_not_of(separators);
    if (end == std::string_view::npos)
        return std::string();
    const size_t separator = path.find_last_of(separators, end);
    if (separator == std::string_view::npos)
        return std::string();
    // Skips the whole run of separators, so "a//b" gives "a". If nothing stands before the run, as
    // in "/a", the parent is "/".
    end = path.find_last_not_of(separators, separator);
    if (end == std::string_view::npos)
        return "/";
    return std::string(path.substr(0, end + 1));
}

std::string RemoveLeadingSlash(std::string_view path)
{
    // Only a lone slash is removed; a text that starts with "//" is kept as it is.
    if (path.size() >= 1 && path[0] == '/' && !(path.size() >= 2 && path[1] == '/'))
        return std::string(path.substr(1));
    return std::string(path);
}

void ConvertBackslashesToSlashes(std::string& text)
{
    for (char& c : text)
        if (c == '\\')
            c = '/';
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool anchored)
{
    const char* position = path;
    if (anchored)
    {
        if (std::strncmp(path, prefix, prefixLength) == 0)
            position = path + prefixLength;
    }
    else
    {
        const std::string_view text(path);
        const size_t found = text.find(std::string_view(prefix, prefixLength));
        if (found != std::string_view::npos)
            position = path + found + prefixLength;
    }
    // Leading slashes are skipped even when the prefix was not found.
    while (*position == '/')
        ++position;
    return position;
}

std::vector<std::string> SplitNonEmpty(const char* text, size_t length, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        // The end of the text counts as a last separator, and testing it first means text[length]
        // is not read. Empty pieces are dropped: "a//b" gives "a" and "b".
        if (i == length || text[i] == separator)
        {
            if (i > start)
                pieces.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}

namespace
{
    // Drops everything before the '/' that follows `components` more
    // components counted from `from`; the whole text when there is none.
    std::string DropLeadingComponents(const std::string& text, size_t from, int components)
    {
        // Position stays just past a slash, which is why the result below starts one character
        // earlier. From 2 with two components, "//server/share/dir" gives "/dir"; "//server/share"
        // runs out of slashes and gives an empty string.
        size_t position = from;
        for (int i = 0; i < components; ++i)
        {
            const size_t slash = text.find('/', position);
            if (slash == std::string::npos)
                return std::string();
            position = slash + 1;
        }
        return text.substr(position - 1);
    }

    std::string StripPlatformPrefixes(std::string text)
    {
        // Comes first because the prefix tests below look only for forward slashes.
        ConvertBackslashesToSlashes(text);
        if (text.rfind("//?/", 0) == 0)
        {
            if (text.compare(4, 4, "UNC/") == 0)
                text = DropLeadingComponents(text, 8, 2);
            else
            {
                // For "//?/C:/dir" the search for a slash starts at the colon and leaves "/dir".
                const size_t colon = text.find(':', 4);
                const size_t slash = text.find('/', colon == std::string::npos ? 4 : colon);
                text = slash == std::string::npos ? std::string() : text.substr(slash);
            }
        }
        else if (text.rfind("//./", 0) == 0)
            text = DropLeadingComponents(text, 4, 1);
        if (text.rfind("//", 0) == 0)
            text = DropLeadingComponents(text, 2, 2);
        // Drops everything up to the first colon, so "C:/dir" becomes "/dir".
        const size_t colon = text.find(':');
        if (colon != std::string::npos)
            text.erase(0, colon + 1);
        return text;
    }
}

std::string NormalizePath(std::string_view path, bool relative)
{
    std::string text = StripPlatformPrefixes(std::string(path));
    // Searches again after each erase, because "///" still holds a double slash once one is
    // removed.
    for (size_t doubled = text.find("//"); doubled != std::string::npos; doubled = text.find("//"))
        text.erase(doubled, 1);
    if (text.empty())
        return text;
    const bool startsWithSlash = text.front() == '/';
    const bool endsWithSlash = text.back() == '/';

    std::vector<std::string> components;
    for (std::string& component : SplitNonEmpty(text.data(), text.size(), '/'))
    {
        if (component == ".")
            continue;
        if (component == "..")
        {
            // A ".." removes the component before it, but not an earlier ".." that was kept. With
            // nothing to remove, it is dropped if relative is set and kept otherwise: "a/../../b"
            // gives "b" or "../b".
            if (!components.empty() && components.back() != "..")
                components.pop_back();
            else if (!relative)
                components.push_back(component);
            continue;
        }
        components.push_back(std::move(component));
    }
    // A path that resolves to nothing, such as "/" or "a/..", gives an empty string, without any
    // slash.
    if (components.empty())
        return std::string();

    std::string result = startsWithSlash && !relative ? "/" : "";
    for (size_t i = 0; i < components.size(); ++i)
    {
        if (i > 0)
            result.push_back('/');
        result.append(components[i]);
    }
    if (endsWithSlash)
        result.push_back('/');
    return result;
}
