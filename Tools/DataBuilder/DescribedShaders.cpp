#include "Tools/DataBuilder/DescribedShaders.h"

#include "Tools/DataBuilder/DescribedFields.h"
#include "Tools/DataBuilder/DescribedValues.h"
#include "Tools/DataBuilder/ShaderSourceText.h"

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

// The shader object of a shader line: its text file becomes the script of
// a baked shader, described as an object line would describe it.
bool DescribeShaderObject(const DescribedShader& shader, const std::string& path, DescribedObject& object,
                          std::string& error)
{
    std::string script;
    if (!ReadShaderText(path, script, error))
        return false;
    std::string dependencies;
    for (SInt64 dependency : shader.dependencies)
        dependencies += " 0 " + std::to_string(dependency);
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
    for (const DescribedShader& shader : build.file.shaders)
    {
        DescribedObject object;
        std::string problem;
        if (!DescribeShaderObject(shader, DescribedPath(build, shader.path), object, problem))
        {
            error = AssetError(shader.line, "shader", shader.name, problem);
            return false;
        }
        AddDescribedObject(build.writer, object);
    }
    return true;
}
