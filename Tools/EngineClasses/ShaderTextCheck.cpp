/*
 * Runs the engine's shader parser over a text only to learn whether it is accepted, and frees the
 * parsed result at once.
 */
#include "Tools/EngineClasses/ShaderTextCheck.h"

#include "Runtime/Shaders/Quillform/ParseShaderText.h"

bool CheckShaderText(const std::string& text, std::vector<ShaderTextProblem>& problems)
{
    // The player's two program families, as on an OpenGL ES 3 device.
    const Quillform::SubProgramPlatform platform{11, {"gles3", "gles"}};
    Quillform::ShaderErrors errors;
    Quillform::ParsedShader* parsed = Quillform::ParseShaderText(text.data(), text.size(), platform, errors);
    if (parsed != nullptr)
    {
        Quillform::DestroyParsedShader(parsed);
        return true;
    }
    // Reached only on failure; an accepted text leaves the caller's list as it was.
    problems.clear();
    for (const Quillform::ShaderError& problem : errors.GetErrors())
        if (!problem.warning)
            problems.push_back({problem.line, problem.message});
    // Also covers a parser that gave nothing but warnings, so a refusal always carries a reason.
    if (problems.empty())
        problems.push_back({0, "it is not a shader"});
    return false;
}
