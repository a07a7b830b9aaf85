/*
 * Opens assemblies through Mono and keeps one process-wide list of their images. The list is
 * replaced as a whole but handed out by reference, so a reference taken earlier shows the new
 * content.
 */
#include "Runtime/Mono/ScriptingAssemblies.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>

#include <utility>

namespace
{
std::vector<ScriptingImagePtr> g_LoadedImages;
}

ScriptingImagePtr ScriptingLoadAssemblyImage(const std::string& path)
{
    MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), path.c_str());
    return assembly ? mono_assembly_get_image(assembly) : nullptr;
}

void ScriptingSetLoadedImages(std::vector<ScriptingImagePtr> images)
{
    g_LoadedImages = std::move(images);
}

const std::vector<ScriptingImagePtr>& ScriptingGetLoadedImages()
{
    return g_LoadedImages;
}

ScriptingImagePtr ScriptingGetEngineImage()
{
    // Null slots are skipped: the list {null, A, B} gives A.
    for (ScriptingImagePtr image : g_LoadedImages)
        if (image)
            return image;
    return nullptr;
}
