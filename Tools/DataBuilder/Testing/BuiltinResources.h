#pragma once
// Test helper: the built-in resources as their description gives them, for
// tests that load built-in shaders or build the resources file themselves.
// The including test target defines KYVEX_DEFAULT_RESOURCES_DESCRIPTION, the
// description's place relative to the build folder:
//   kyvex_path_definition(<target> KYVEX_DEFAULT_RESOURCES_DESCRIPTION
//                         ${CMAKE_SOURCE_DIR}/Resources/DefaultResources.txt)
// Failures are reported to GoogleTest. Threading: any thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/Foundation/Testing/BuildTreePath.h"
#include "Tools/DataBuilder/DataDescription.h"
#include "Tools/DataBuilder/ShaderSourceText.h"

// The description's "kyvex default resources" file.
inline DescribedFile BuiltinResourcesFile()
{
    std::ifstream stream(BuildTreePath(KYVEX_DEFAULT_RESOURCES_DESCRIPTION));
    std::stringstream text;
    text << stream.rdbuf();
    DataDescription description;
    std::string error;
    EXPECT_TRUE(ParseDataDescription(text.str(), description, error)) << error;
    for (const DescribedFile& file : description.files)
        if (file.name == "kyvex default resources")
            return file;
    ADD_FAILURE() << "the description holds no built-in resources file";
    return {};
}

// A build context whose relative paths (shader and font files) start at the
// description's folder; the caller adds the writers it needs.
inline DataBuildContext BuiltinResourcesContext()
{
    DataBuildContext context;
    context.descriptionFolder =
        std::filesystem::path(BuildTreePath(KYVEX_DEFAULT_RESOURCES_DESCRIPTION)).parent_path().string();
    return context;
}

// The script text the built-in shader of that local ID is stored with.
inline std::string BuiltinShaderText(SInt64 localIdentifier)
{
    for (const DescribedShader& shader : BuiltinResourcesFile().shaders)
    {
        if (shader.localIdentifier != localIdentifier)
            continue;
        std::string text, error;
        EXPECT_TRUE(ReadShaderText(BuiltinResourcesContext().descriptionFolder + "/" + shader.path, text, error))
            << error;
        return text;
    }
    ADD_FAILURE() << "no built-in shader " << localIdentifier;
    return "";
}
