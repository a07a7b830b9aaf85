/*
 * Finds names by matching short patterns in a flat list of tokens. Tokenize cuts the text up, with
 * SkipBlanksAndComments run before each token, and both public functions then look for an unquoted
 * keyword followed by quoted tokens. No state is kept between calls.
 */
#include "Tools/DataBuilder/ShaderReferences.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace
{
// The flag tells the word Fallback from the quoted text "Fallback", which has the same characters.
struct Token
{
    std::string text;
    bool quoted = false;
};

// Past the block comment that starts at `at` ("/*"): comments nest, and the
// "/" that closes an inner level opens another when a "*" follows at once
// ("*/*"), as the shader language reads them; the text's end when unclosed.
size_t BlockCommentEnd(const std::string& text, size_t at)
{
    int depth = 1;
    for (at += 2; at < text.size() && depth > 0;)
    {
        if (text.compare(at, 2, "/*") == 0)
        {
            ++depth;
            at += 2;
        }
        else if (text.compare(at, 2, "*/") == 0)
        {
            at += 2;
            if (--depth > 0 && at < text.size() && text[at] == '*')
                ++depth, ++at;
        }
        else
        {
            ++at;
        }
    }
    return at;
}

size_t SkipBlanksAndComments(const std::string& text, size_t at)
{
    for (;;)
    {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        // Here at may equal the text's size; compare accepts that and finds no match, so the end
        // is returned.
        if (text.compare(at, 2, "//") == 0)
            at = std::min(text.find('\n', at), text.size());
        else if (text.compare(at, 2, "/*") == 0)
            at = BlockCommentEnd(text, at);
        else
            return at;
    }
}

// The text's words, quoted texts and single punctuation marks, in order;
// an unclosed quote ends the tokens.
std::vector<Token> Tokenize(const std::string& text)
{
    std::vector<Token> tokens;
    for (size_t at = SkipBlanksAndComments(text, 0); at < text.size(); at = SkipBlanksAndComments(text, at))
    {
        Token token;
        if (text[at] == '"')
        {
            // The next double quote closes the text, as backslashes have no meaning here. Comment
            // marks inside quotes stay part of the token.
            const size_t close = text.find('"', at + 1);
            if (close == std::string::npos)
                break;
            token.text = text.substr(at + 1, close - at - 1);
            token.quoted = true;
            at = close + 1;
        }
        else if (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_')
        {
            const size_t end = std::find_if(text.begin() + at, text.end(), [](char c) {
                                   return !std::isalnum(static_cast<unsigned char>(c)) && c != '_';
                               }) - text.begin();
            token.text = text.substr(at, end - at);
            at = end;
        }
        else
        {
            token.text = text.substr(at++, 1);
        }
        tokens.push_back(token);
    }
    return tokens;
}

bool IsKeyword(const Token& token, const char* keyword)
{
    return !token.quoted && strcasecmp(token.text.c_str(), keyword) == 0;
}

// Checks the range itself, so callers may ask about a position past the last token.
bool IsQuoted(const std::vector<Token>& tokens, size_t at)
{
    return at < tokens.size() && tokens[at].quoted;
}
} // namespace

std::string ShaderNameOf(const std::string& text)
{
    const std::vector<Token> tokens = Tokenize(text);
    return !tokens.empty() && IsKeyword(tokens[0], "Shader") && IsQuoted(tokens, 1) ? tokens[1].text : "";
}

std::vector<std::string> ShaderReferencesOf(const std::string& text)
{
    const std::vector<Token> tokens = Tokenize(text);
    std::vector<std::string> names;
    // Keeps the first appearance of each name and drops empty ones.
    const auto add = [&](const std::string& name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        // For UsePass the part after the last slash is the pass: "Custom/Glow/BASE" gives
        // "Custom/Glow". Without a slash rfind returns npos and the whole text is kept.
        if (IsKeyword(tokens[i], "Fallback") && IsQuoted(tokens, i + 1))
            add(tokens[i + 1].text);
        else if (IsKeyword(tokens[i], "Dependency") && IsQuoted(tokens, i + 1) && i + 3 < tokens.size() &&
                 tokens[i + 2].text == "=" && IsQuoted(tokens, i + 3))
            add(tokens[i + 3].text);
        else if (IsKeyword(tokens[i], "UsePass") && IsQuoted(tokens, i + 1))
            add(tokens[i + 1].text.substr(0, tokens[i + 1].text.rfind('/')));
    }
    return names;
}
