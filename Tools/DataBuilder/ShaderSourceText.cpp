#include "Tools/DataBuilder/ShaderSourceText.h"

#include "Tools/DataBuilder/GLSLConditionals.h"
#include "Tools/DataBuilder/SourceFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace
{
constexpr int kMaxIncludeDepth = 16;
constexpr size_t kMaxVariants = 1024; // sub-programs of one program and version
constexpr int kMostBlankLines = 4;     // lines left out that a program text keeps as blank lines

// The two program-text versions a #programs line writes: the sub-program's
// platform, the text's tag and its first line.
struct ProgramVersion
{
    const char* platform;
    const char* tag;
    const char* versionLine;
    const char* number; // __VERSION__
};
constexpr ProgramVersion kVersions[] = {{"gles3", "!!GLES3", "#version 300 es\n", "300"}, {"gles", "!!GLES", "", "100"}};

using Macros = std::map<std::string, std::string>;

struct Composer
{
    std::vector<std::string> open; // the files being composed, outermost first
    std::string error;
    // While a #programs line's GLSL is composed: every line is preceded by a
    // "#line <n> <source>" mark of where it comes from, so that the device's
    // compiler reports the file's own line numbers (SourcedGLSL keeps the
    // marks it needs); sources are the GLSL files by number, as their
    // #programs or #include line names them from the GLSL file's folder.
    bool markLines = false;
    std::filesystem::path glslFolder;
    std::vector<std::string> sources;
    // While the shader file itself is composed: per line of the text so far,
    // the file and line it comes from (a #programs line's programs all come
    // from that line).
    std::vector<ShaderTextLine>* origins = nullptr;

    bool Fail(const std::string& path, int line, const std::string& problem)
    {
        error = path + ":" + std::to_string(line) + ": " + problem;
        return false;
    }
};

bool ReadFile(const std::string& path, std::string& text)
{
    return ReadSourceFile(path, text);
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// True when the line, after leading blanks, is the directive `#name`; rest
// is what follows it, trimmed.
bool IsDirective(const std::string& line, const char* name, std::string& rest)
{
    const std::string trimmed = Trimmed(line);
    const std::string opener = std::string("#") + name;
    if (trimmed.compare(0, opener.size(), opener) != 0)
        return false;
    if (trimmed.size() > opener.size() && trimmed[opener.size()] != ' ' && trimmed[opener.size()] != '\t')
        return false;
    rest = Trimmed(trimmed.substr(opener.size()));
    return true;
}

// A leading quoted path of `text`; what follows it in `after`.
bool TakeQuotedPath(const std::string& text, std::string& path, std::string& after)
{
    if (text.size() < 2 || text[0] != '"')
        return false;
    const size_t close = text.find('"', 1);
    if (close == std::string::npos || close == 1)
        return false;
    path = text.substr(1, close - 1);
    after = Trimmed(text.substr(close + 1));
    return true;
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool IsName(const std::string& word)
{
    return !word.empty() && !std::isdigit(static_cast<unsigned char>(word[0])) &&
           std::all_of(word.begin(), word.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The GLSL as a program text carries it: no comments, indentation or blank lines.
std::string StrippedGLSL(const std::string& glsl)
{
    std::istringstream in(glsl);
    std::string out;
    for (std::string line; std::getline(in, line);)
    {
        const size_t comment = line.find("//");
        line = Trimmed(comment == std::string::npos ? line : line.substr(0, comment));
        if (!line.empty())
            out += line + "\n";
    }
    return out;
}

// The lines of a stage's GLSL, the marks of its lines' origins kept only
// where the line is not the one after the line before it in the same source
// (and always before the first): "#line <n> <source>" numbers the line after
// it n; a gap of a few lines in the same source is kept as blank lines. Compilers take no #extension line after a #line one, so the lines up
// to the last #extension line keep none; `sources`, the comment naming the
// sources, stands after them too (the device puts the fragment stage's
// precision line before the first line that is no directive).
std::string SourcedGLSL(const std::string& glsl, const std::string& sources)
{
    std::vector<std::string> lines;
    std::istringstream in(glsl);
    size_t unmarked = 0; // lines from the first that get no mark
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
        if (line.rfind("#extension", 0) == 0)
            unmarked = lines.size();
    }
    std::string out, mark;
    int nextLine = -1, nextSource = -1;
    bool named = false;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        int number = 0, source = 0;
        if (std::sscanf(line.c_str(), "#line %d %d", &number, &source) == 2 && line.rfind("#line ", 0) == 0)
        {
            mark = i < unmarked ? "" : line;
            continue;
        }
        if (!named && i >= unmarked)
        {
            out += sources;
            named = true;
        }
        if (!mark.empty())
        {
            std::sscanf(mark.c_str(), "#line %d %d", &number, &source);
            // A few lines left out are cheaper as blank lines than as a mark.
            if (source == nextSource && number > nextLine && number - nextLine <= kMostBlankLines)
                out.append(static_cast<size_t>(number - nextLine), '\n');
            else if (number != nextLine || source != nextSource)
                out += "#line " + std::to_string(number) + " " + std::to_string(source) + "\n";
            nextLine = number, nextSource = source;
            mark.clear();
        }
        out += line + "\n";
        nextLine = i < unmarked ? -1 : nextLine + 1;
    }
    return out;
}

// One #variants line: the version it counts for (empty: both) and its
// alternatives, each a keyword list.
struct VariantLine
{
    std::string version;
    std::vector<std::vector<std::string>> alternatives;
};

bool ParseVariantLine(const std::string& rest, VariantLine& line, std::string& problem)
{
    std::string alternatives = rest;
    for (const ProgramVersion& version : kVersions)
    {
        const std::string prefix = std::string(version.platform) + ":";
        if (rest.compare(0, prefix.size(), prefix) == 0)
        {
            line.version = version.platform;
            alternatives = rest.substr(prefix.size());
        }
    }
    for (size_t start = 0, bar = 0; bar != std::string::npos; start = bar + 1)
    {
        bar = alternatives.find('|', start);
        std::vector<std::string> keywords = Words(alternatives.substr(start, bar == std::string::npos ? bar : bar - start));
        if (keywords.size() == 1 && keywords[0] == "_")
            keywords.clear();
        else if (keywords.empty() || !std::all_of(keywords.begin(), keywords.end(), IsName))
        {
            problem = "#variants needs alternatives of keywords separated by |, `_` for none";
            return false;
        }
        line.alternatives.push_back(keywords);
    }
    if (line.alternatives.empty())
    {
        problem = "#variants needs alternatives of keywords separated by |, `_` for none";
        return false;
    }
    return true;
}

// Every keyword combination of the lines that count for `version`.
std::vector<std::vector<std::string>> Combinations(const std::vector<VariantLine>& lines, const char* version)
{
    std::vector<std::vector<std::string>> combinations(1);
    for (const VariantLine& line : lines)
    {
        if (!line.version.empty() && line.version != version)
            continue;
        std::vector<std::vector<std::string>> next;
        for (const std::vector<std::string>& start : combinations)
            for (const std::vector<std::string>& alternative : line.alternatives)
            {
                std::vector<std::string> combined = start;
                combined.insert(combined.end(), alternative.begin(), alternative.end());
                next.push_back(combined);
            }
        combinations.swap(next);
    }
    return combinations;
}

// One sub-program: the variant's keywords and, from the GLSL, the vertex and
// the fragment stage's lines with the variant's conditionals decided.
bool SubProgram(const ProgramVersion& version, const std::vector<std::string>& keywords, const Macros& defines,
                const std::string& glsl, const std::string& sources, std::string& text, std::string& error,
                GLSLLine& where)
{
    Macros macros = defines;
    for (const std::string& keyword : keywords)
        macros[keyword] = "1";
    macros["GL_ES"] = "1";
    macros["__VERSION__"] = version.number;
    text = std::string(" SubProgram \"") + version.platform + "\" { ";
    if (!keywords.empty())
    {
        text += "Keywords {";
        for (const std::string& keyword : keywords)
            text += " \"" + keyword + "\"";
        text += " } ";
    }
    text += std::string("\"") + version.tag + "\n" + version.versionLine;
    for (const char* stage : {"VERTEX", "FRAGMENT"})
    {
        Macros staged = macros;
        staged[stage] = "1";
        std::string lines;
        if (!ResolveGLSLConditionals(glsl, staged, lines, error, &where))
            return false;
        text += std::string("#ifdef ") + stage + "\n";
        for (const auto& [name, value] : defines)
            text += "#define " + name + " " + value + "\n";
        text += SourcedGLSL(lines, sources) + "#endif\n";
    }
    text += "\" }\n";
    return true;
}

bool ComposeFile(Composer& composer, const std::string& path, std::string& out);

bool AddVariantLine(Composer& composer, const std::string& rest, std::vector<VariantLine>& variants,
                    const std::string& path, int lineNumber)
{
    VariantLine line;
    std::string problem;
    if (!ParseVariantLine(rest, line, problem))
        return composer.Fail(path, lineNumber, problem);
    variants.push_back(line);
    return true;
}

// A file of #variants lines (and blank lines), which a #programs line may
// include to share its keyword combinations with other passes.
bool IsVariantsFile(const std::string& path)
{
    std::string text, rest;
    if (!ReadFile(path, text))
        return false;
    std::istringstream in(text);
    bool any = false;
    for (std::string line; std::getline(in, line);)
    {
        if (Trimmed(line).empty())
            continue;
        if (!IsDirective(line, "variants", rest))
            return false;
        any = true;
    }
    return any;
}

bool AddVariantsFile(Composer& composer, const std::string& path, std::vector<VariantLine>& variants)
{
    std::string text, rest;
    ReadFile(path, text);
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);)
    {
        ++number;
        if (IsDirective(line, "variants", rest) && !AddVariantLine(composer, rest, variants, path, number))
            return false;
    }
    return true;
}

// The programs of a #programs line and the #variants lines after it.
bool WritePrograms(Composer& composer, const std::string& glslPath, const std::vector<std::string>& names,
                   const std::vector<VariantLine>& lines, std::string& out, const std::string& at, int lineNumber)
{
    std::string glsl;
    composer.markLines = true;
    composer.glslFolder = std::filesystem::path(glslPath).parent_path();
    composer.sources.clear();
    std::vector<ShaderTextLine>* origins = std::exchange(composer.origins, nullptr);
    const bool composed = ComposeFile(composer, glslPath, glsl);
    composer.markLines = false;
    composer.origins = origins;
    if (!composed)
        return false;
    glsl = StrippedGLSL(glsl);
    // The GLSL files by the numbers the compiler's messages give them.
    std::string sources = "// sources:";
    for (size_t i = 0; i < composer.sources.size(); ++i)
        sources += (i == 0 ? " " : ", ") + std::to_string(i) + " " + composer.sources[i];
    sources += "\n";
    if (glsl.find('"') != std::string::npos)
        return composer.Fail(at, lineNumber, "the GLSL of " + glslPath + " holds a double quote, which cannot stand in a program text");
    Macros defines;
    for (const std::string& name : names)
    {
        const size_t equals = name.find('=');
        const std::string macro = name.substr(0, equals);
        if (!IsName(macro))
            return composer.Fail(at, lineNumber, "#programs defines names: " + name + " is none");
        defines[macro] = equals == std::string::npos ? "1" : name.substr(equals + 1);
    }
    out += "Program \"vp\" {\n";
    for (const ProgramVersion& version : kVersions)
    {
        const std::vector<std::vector<std::string>> combinations = Combinations(lines, version.platform);
        if (combinations.size() > kMaxVariants)
            return composer.Fail(at, lineNumber, "#variants make " + std::to_string(combinations.size()) +
                                                     " sub-programs, more than " + std::to_string(kMaxVariants));
        for (const std::vector<std::string>& keywords : combinations)
        {
            std::string text, problem;
            GLSLLine where;
            if (!SubProgram(version, keywords, defines, glsl, sources, text, problem, where))
            {
                const bool known = where.source >= 0 && static_cast<size_t>(where.source) < composer.sources.size();
                return composer.Fail(
                    known ? (composer.glslFolder / composer.sources[static_cast<size_t>(where.source)]).lexically_normal().string()
                          : glslPath,
                    known ? where.line : 0, problem);
            }
            out += text;
        }
    }
    out += "}\nProgram \"fp\" {";
    for (const ProgramVersion& version : kVersions)
        out += std::string(" SubProgram \"") + version.platform + "\" { \"" + version.tag + "\" }";
    out += " }\n";
    return true;
}

bool ComposeFile(Composer& composer, const std::string& path, std::string& out)
{
    const int depth = static_cast<int>(composer.open.size());
    const std::string& includer = depth > 0 ? composer.open.back() : path;
    if (depth > kMaxIncludeDepth)
        return composer.Fail(includer, 0, "includes nest more than " + std::to_string(kMaxIncludeDepth) + " deep");
    if (std::find(composer.open.begin(), composer.open.end(), path) != composer.open.end())
        return composer.Fail(includer, 0, path + " includes itself");
    std::string text;
    if (!ReadFile(path, text) || (depth == 0 && text.empty()))
    {
        composer.error = "cannot read the shader file " + path;
        return false;
    }
    composer.open.push_back(path);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    int source = 0;
    if (composer.markLines)
    {
        const std::string name = std::filesystem::path(path).lexically_relative(composer.glslFolder).generic_string();
        const auto known = std::find(composer.sources.begin(), composer.sources.end(), name);
        source = static_cast<int>(known - composer.sources.begin());
        if (known == composer.sources.end())
            composer.sources.push_back(name);
    }
    // The origin of every whole line of `out` added since the last call;
    // `out` starts on the line after the lines of the text before it.
    const size_t firstLine = composer.origins ? composer.origins->size() : 0;
    const auto originate = [&](int number) {
        if (composer.origins == nullptr)
            return;
        const size_t lines = firstLine + static_cast<size_t>(std::count(out.begin(), out.end(), '\n'));
        while (composer.origins->size() < lines)
            composer.origins->push_back({path, number});
    };
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const bool endsWithNewLine = !text.empty() && text.back() == '\n';
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const int number = static_cast<int>(i) + 1;
        std::string rest, file, after;
        if (IsDirective(lines[i], "include", rest))
        {
            if (!TakeQuotedPath(rest, file, after) || !after.empty())
                return composer.Fail(path, number, "#include needs a quoted file name");
            std::string included;
            if (!ComposeFile(composer, (folder / file).lexically_normal().string(), included))
                return false;
            out += included;
            if (!included.empty() && included.back() != '\n')
                out += "\n";
            originate(number);
            continue;
        }
        if (IsDirective(lines[i], "programs", rest))
        {
            if (!TakeQuotedPath(rest, file, after))
                return composer.Fail(path, number, "#programs needs a quoted GLSL file name");
            std::vector<VariantLine> variants;
            for (std::string variantsFile, ignored; i + 1 < lines.size(); ++i)
            {
                if (IsDirective(lines[i + 1], "variants", rest))
                {
                    if (!AddVariantLine(composer, rest, variants, path, static_cast<int>(i) + 2))
                        return false;
                }
                else if (IsDirective(lines[i + 1], "include", rest) && TakeQuotedPath(rest, variantsFile, ignored) &&
                         IsVariantsFile((folder / variantsFile).lexically_normal().string()))
                {
                    if (!AddVariantsFile(composer, (folder / variantsFile).lexically_normal().string(), variants))
                        return false;
                }
                else
                    break;
            }
            if (!WritePrograms(composer, (folder / file).lexically_normal().string(), Words(after), variants, out, path,
                               number))
                return false;
            originate(number);
            continue;
        }
        if (IsDirective(lines[i], "variants", rest))
            return composer.Fail(path, number, "#variants without a #programs line before it");
        if (composer.markLines)
            out += "#line " + std::to_string(number) + " " + std::to_string(source) + "\n";
        out += lines[i];
        if (i + 1 < lines.size() || endsWithNewLine)
            out += "\n";
        originate(number);
    }
    // The shader file's last line, when no line break ends it.
    if (composer.origins != nullptr && depth == 0 && !text.empty() && !endsWithNewLine)
        composer.origins->push_back({path, static_cast<int>(lines.size())});
    composer.open.pop_back();
    return true;
}
} // namespace

bool ReadShaderText(const std::string& path, std::string& text, std::string& error, std::vector<ShaderTextLine>* origins)
{
    Composer composer;
    composer.origins = origins;
    if (origins != nullptr)
        origins->clear();
    text.clear();
    if (!ComposeFile(composer, path, text))
    {
        error = composer.error;
        return false;
    }
    return true;
}
