/*
 * Splits a description's lines into tokens and holds the checks that the statement parsers share.
 * Tokenize comes first; the parsers then test single tokens with ParseVersion, ParseNumbers and
 * IsScriptClassName, and take their IDs through ClaimLocalID, which records them in the file.
 * AssetError and DescribedPath serve the writers afterwards.
 */
#include "Tools/DataBuilder/StatementFamily.h"

#include "Tools/DataBuilder/DescribedValues.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

bool Tokenize(const std::string& line, Tokens& tokens, std::string& error)
{
    size_t i = 0;
    while (i < line.size())
    {
        if (std::isspace(static_cast<unsigned char>(line[i])))
        {
            ++i;
            continue;
        }
        // Starts a comment only where a token would start: in a#b or inside quotes the # is text.
        if (line[i] == '#')
            break;
        std::string token;
        const bool quoted = line[i] == '"';
        if (quoted)
        {
            ++i;
            bool closed = false;
            while (i < line.size())
            {
                char c = line[i++];
                if (c == '"')
                {
                    closed = true;
                    break;
                }
                // Any other escaped character stands for itself, so \" puts a quote into the text
                // without closing it.
                if (c == '\\' && i < line.size())
                {
                    char escaped = line[i++];
                    c = escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == '0' ? '\0' : escaped;
                }
                token += c;
            }
            if (!closed)
            {
                error = "unterminated quoted text";
                return false;
            }
        }
        else
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                token += line[i++];
        // An empty quoted text is kept as a token, so "" can be given as a value.
        tokens.text.push_back(token);
        tokens.quoted.push_back(quoted);
    }
    return true;
}

bool ClaimLocalID(SInt64 localIdentifier, DescribedFile& file, std::string& error)
{
    // The insert is the claim itself; a failed one leaves the set as it was.
    if (file.localIdentifiers.insert(localIdentifier).second)
        return true;
    error = "local ID " + std::to_string(localIdentifier) + " is used twice in file '" + file.name + "'";
    // The managers line takes its IDs without naming them: say which it
    // took, so that the clash is found without counting (the managers
    // line's own clashes are named by the line itself).
    SInt64 first = 0, last = 0;
    std::string manager;
    for (const DescribedObject& object : file.objects)
        if (object.managerDefault)
        {
            first = first == 0 ? object.localIdentifier : std::min(first, object.localIdentifier);
            last = std::max(last, object.localIdentifier);
            if (object.localIdentifier == localIdentifier)
                manager = object.className;
        }
    if (!manager.empty())
        error += ": the managers line writes its " + manager + " there (it takes local IDs " + std::to_string(first) +
                 " to " + std::to_string(last) + "); give this one an ID of its own";
    return false;
}

bool ParseVersion(const std::string& text, SInt16& version, std::string& error)
{
    // The SInt16 parse already refuses 40000; the comparison refuses 0 and negative numbers.
    if (ParseValue(text, version) && version >= 1)
        return true;
    error = "version '" + text + "' is out of range 1..32767";
    return false;
}

bool ParseNumbers(const Tokens& tokens, size_t first, size_t count, float minimum, float* values)
{
    if (first + count > tokens.size())
        return false;
    // ParseValue accepts nan, which compares false with any minimum, so isfinite has to refuse it.
    // The values before a bad one are already stored when this returns false.
    for (size_t i = 0; i < count; ++i)
        if (!ParseValue(tokens[first + i], values[i]) || !std::isfinite(values[i]) || values[i] < minimum)
            return false;
    return true;
}

bool IsScriptClassName(const std::string& name)
{
    // The empty test has to come first, since the others read the first and last characters.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) || name.front() == '.' || name.back() == '.')
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; });
}

std::string AssetError(int line, const std::string& what, const std::string& name, const std::string& problem)
{
    return "line " + std::to_string(line) + ": " + what + " '" + name + "': " + problem;
}

std::string DescribedPath(const FileBuild& build, const std::string& path)
{
    return std::filesystem::path(build.context.descriptionFolder) / path;
}
