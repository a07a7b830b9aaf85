#include "Tools/EngineClasses/ShaderTextCheck.h"

#include "Runtime/Shaders/Quillform/ParseShaderText.h"

bool CheckShaderText(const std::string& text, std::string& error)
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
    error.clear();
    for (const Quillform::ShaderError& problem : errors.GetErrors())
        if (!problem.warning)
            error += (error.empty() ? "" : "; ") + std::string("(line ") + std::to_string(problem.line) + ") " +
                     problem.message;
    if (error.empty())
        error = "it is not a shader";
    return false;
}
