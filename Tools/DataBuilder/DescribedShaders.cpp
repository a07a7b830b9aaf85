#include "Tools/DataBuilder/DescribedShaders.h"

#include "Tools/DataBuilder/DescribedFields.h"
#include "Tools/DataBuilder/DescribedManagers.h"
#include "Tools/DataBuilder/DescribedValues.h"
#include "Tools/DataBuilder/ShaderReferences.h"
#include "Tools/DataBuilder/ShaderSourceText.h"
#include "Tools/DataBuilder/SourceFiles.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

// shader <local ID> <name> <shader file> [dependencies <local ID>...]
bool ParseShaderStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    DescribedShader shader;
    bool ok = tokens.size() >= 4 && ParseValue(tokens[1], shader.localIdentifier) && !tokens[3].empty();
    if (ok && tokens.size() > 4)
        ok = tokens[4] == "dependencies" && tokens.size() > 5;
    for (size_t i = 5; ok && i < tokens.size(); ++i)
    {
        SInt64 dependency = 0;
        ok = ParseValue(tokens[i], dependency) && dependency != 0;
        shader.dependencies.push_back(dependency);
    }
    if (!ok)
    {
        error = "shader needs: local ID, name, shader file, then optionally dependencies <local ID>...";
        return false;
    }
    shader.name = tokens[2];
    shader.path = tokens[3];
    shader.line = line;
    if (!ClaimLocalID(shader.localIdentifier, file, error))
        return false;
    file.shaders.push_back(shader);
    return true;
}

namespace
{
// A description's quoted text for any bytes.
std::string QuotedText(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            quoted += '\\', quoted += c;
        else if (c == '\n')
            quoted += "\\n";
        else if (c == '\t')
            quoted += "\\t";
        else
            quoted += c;
    }
    return quoted + "\"";
}

// Where in the files a line of a composed text comes from, as the user wrote
// it: "<file>:<line>: " (the file from the description's folder), and the
// line's own text after the message.
std::string SourcePlace(const FileBuild& build, const std::vector<ShaderTextLine>& origins, int line,
                        std::string& quoted)
{
    if (line < 1 || static_cast<size_t>(line) > origins.size())
        return "";
    const ShaderTextLine& origin = origins[static_cast<size_t>(line) - 1];
    std::string file = std::filesystem::path(origin.file)
                           .lexically_relative(std::filesystem::path(build.context.descriptionFolder))
                           .generic_string();
    if (file.empty())
        file = origin.file;
    std::string text;
    if (ReadSourceFile(origin.file, text))
    {
        std::istringstream in(text);
        std::string wanted;
        for (int n = 0; n < origin.line && std::getline(in, wanted); ++n)
        {
        }
        const size_t first = wanted.find_first_not_of(" \t\r");
        if (first != std::string::npos)
            quoted = " in \"" + wanted.substr(first, wanted.find_last_not_of(" \t\r") - first + 1) + "\"";
    }
    return file + ":" + std::to_string(origin.line) + ": ";
}

// Whether the shader language reads the text; the problem names each parse
// error with the file and line of the shader's files it is on.
bool ReadableShader(const FileBuild& build, const std::string& text, const std::vector<ShaderTextLine>& origins,
                    std::string& problem)
{
    std::vector<ShaderTextProblem> errors;
    if (build.context.checkShader(text, errors))
        return true;
    problem = "the shader language does not read it: ";
    for (size_t i = 0; i < errors.size(); ++i)
    {
        std::string quoted;
        problem += (i == 0 ? "" : "; ") + SourcePlace(build, origins, errors[i].line, quoted) + errors[i].message + quoted;
    }
    return false;
}

// The text of each shader line of the file, composed (and read by the
// context's check), in line order.
bool ComposeShaderTexts(const FileBuild& build, std::vector<std::string>& texts, std::string& error)
{
    for (const DescribedShader& shader : build.file.shaders)
    {
        std::string problem;
        std::vector<ShaderTextLine> origins;
        texts.emplace_back();
        if (!ReadShaderText(DescribedPath(build, shader.path), texts.back(), problem, &origins) ||
            (build.context.checkShader && !ReadableShader(build, texts.back(), origins, problem)))
        {
            error = AssetError(shader.line, "shader", shader.name, problem);
            return false;
        }
    }
    return true;
}

// The built-in resource file's shaders by name, read once for all of a
// file's shader lines and only when one of them needs it.
struct BuiltinShaderNames
{
    bool read = false;
    std::vector<std::pair<SInt64, std::string>> shaders;
};

// The local ID of the built-in shader of that name or, as the player looks
// names up, of the one that now has the name an earlier name was renamed to
// (a fallback to "Diffuse" finds "Legacy Shaders/Diffuse"); 0 for none.
SInt64 BuiltinShaderNamed(const BuiltinShaderNames& builtins, const std::string& name, DescribedShaderRename rename)
{
    const char* renamed = rename ? rename(name) : nullptr;
    for (const std::string& wanted : {name, std::string(renamed ? renamed : "")})
        for (const auto& [localID, builtinName] : builtins.shaders)
            if (!wanted.empty() && builtinName == wanted)
                return localID;
    return 0;
}

// The built-in shaders a text refers to by name and no shader line of the
// file gives itself (ownNames), as references through the file's external
// reference to the built-in resources: the player looks a baked shader's
// fallback and dependencies up among its stored dependencies only, so
// without them a fallback to "Unlit/Color" is never found. None when the
// file does not refer to the built-in resources.
bool BuiltinShaderDependencies(const FileBuild& build, const std::string& text, const std::vector<std::string>& ownNames,
                               BuiltinShaderNames& builtins, std::vector<std::pair<SInt32, SInt64>>& references,
                               std::vector<std::string>& unknown, std::string& error)
{
    const SInt32 fileID = BuiltinResourcesFileID(build.externals);
    std::vector<std::string> wanted;
    for (const std::string& name : ShaderReferencesOf(text))
        if (std::find(ownNames.begin(), ownNames.end(), name) == ownNames.end())
            wanted.push_back(name);
    if (fileID == 0 || wanted.empty() || build.context.builtinResourcesFile.empty())
        return true;
    if (!builtins.read && !ReadBuiltinShaderNames(build.context.builtinResourcesFile, builtins.shaders, error))
        return false;
    builtins.read = true;
    for (const std::string& name : wanted)
    {
        const SInt64 localID = BuiltinShaderNamed(builtins, name, build.context.renameShader);
        if (localID == 0)
            unknown.push_back(name);
        else if (std::find(references.begin(), references.end(), std::pair{fileID, localID}) == references.end())
            references.push_back({fileID, localID});
    }
    return true;
}

// The warnings of a shader line whose text names shaders the player will
// not find among its stored dependencies (its fallback then never draws):
// a shader line of the file left out of its `dependencies`, and a name
// that neither the file nor the built-in resources have.
void NoteUnfoundShaders(const FileBuild& build, size_t index, const std::vector<std::string>& texts,
                        const std::vector<std::string>& ownNames, const std::vector<std::string>& unknown)
{
    if (build.context.warnings == nullptr)
        return;
    const DescribedShader& shader = build.file.shaders[index];
    const std::string line = "line " + std::to_string(shader.line) + ": warning: shader '" + shader.name + "' names '";
    for (const std::string& name : ShaderReferencesOf(texts[index]))
        for (size_t other = 0; other < ownNames.size(); ++other)
        {
            const DescribedShader& named = build.file.shaders[other];
            if (other != index && ownNames[other] == name &&
                std::find(shader.dependencies.begin(), shader.dependencies.end(), named.localIdentifier) ==
                    shader.dependencies.end())
            {
                build.context.warnings->push_back(line + name + "', the shader of line " + std::to_string(named.line) +
                                                  ", which its dependencies do not list: the player does not find "
                                                  "it (add `dependencies " +
                                                  std::to_string(named.localIdentifier) + "`)");
                break;
            }
        }
    for (const std::string& name : unknown)
        build.context.warnings->push_back(line + name +
                                          "', which neither a shader line of the file nor the built-in resources "
                                          "have: the player does not find it");
}

// The shader object of a shader line: its text becomes the script of a
// baked shader, described as an object line would describe it, with the
// line's dependencies and then the built-in shaders the text names.
bool DescribeShaderObject(const DescribedShader& shader, const std::string& script,
                          const std::vector<std::pair<SInt32, SInt64>>& builtins, DescribedObject& object,
                          std::string& error)
{
    std::string dependencies;
    for (SInt64 dependency : shader.dependencies)
        dependencies += " 0 " + std::to_string(dependency);
    for (const auto& [fileID, localID] : builtins)
        dependencies += " " + std::to_string(fileID) + " " + std::to_string(localID);
    const std::string text = "file shader\nobject " + std::to_string(shader.localIdentifier) + " 48 Shader\n" +
                             "  string m_Name " + QuotedText(shader.name) + " flags 0x1\n" +
                             "  string m_Script " + QuotedText(script) + " flags 0x4000001\n" +
                             "  string m_PathName \"\" flags 0x1\n  PPtr<Shader>[] m_Dependencies" + dependencies +
                             "\n  bool m_ShaderIsBaked 1\n  align\nend\n";
    DataDescription parsed;
    if (!ParseDataDescription(text, parsed, error))
        return false;
    object = parsed.files[0].objects[0];
    return true;
}
} // namespace

bool WriteDescribedShaders(FileBuild& build, std::string& error)
{
    std::vector<std::string> texts;
    if (!ComposeShaderTexts(build, texts, error))
        return false;
    std::vector<std::string> ownNames;
    for (const std::string& text : texts)
        ownNames.push_back(ShaderNameOf(text));
    BuiltinShaderNames builtinNames;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        const DescribedShader& shader = build.file.shaders[i];
        std::vector<std::pair<SInt32, SInt64>> builtins;
        std::vector<std::string> unknown;
        DescribedObject object;
        std::string problem;
        if (!BuiltinShaderDependencies(build, texts[i], ownNames, builtinNames, builtins, unknown, problem) ||
            !DescribeShaderObject(shader, texts[i], builtins, object, problem))
        {
            error = AssetError(shader.line, "shader", shader.name, problem);
            return false;
        }
        NoteUnfoundShaders(build, i, texts, ownNames, unknown);
        AddDescribedObject(build.writer, object);
    }
    return true;
}
