/*
 * Joins the data builder to the import libraries and the engine by storing their functions in a
 * build context, from which the building code can then call them.
 */
#include "Tools/EngineClasses/CommandWriters.h"

#include "Runtime/Shaders/ScriptMapper.h"
#include "Tools/AnimationImport/AnimationAssetWriter.h"
#include "Tools/AudioImport/AudioClipFromFile.h"
#include "Tools/AudioImport/MixerFromDescription.h"
#include "Tools/EngineClasses/EngineClasses.h"
#include "Tools/EngineClasses/ShaderTextCheck.h"
#include "Tools/FontImport/FontFromFile.h"
#include "Tools/NavMeshImport/NavMeshDataWriter.h"
#include "Tools/SkinImport/DefaultGUISkin.h"
#include "Tools/TerrainImport/TerrainDataWriter.h"
#include "Tools/TextureImport/TextureFromImageFile.h"
#include "Tools/TextureImport/TextureFromPixels.h"

void SetCommandWriters(DataBuildContext& context)
{
    context.writeTexture = WriteTextureFromImageFile;
    context.writePixels = WriteTextureFromPixels;
    context.writeSprite = WriteSprite;
    context.writeFont = WriteFontFromFile;
    context.writeSkin = WriteDefaultGUISkin;
    context.writeAudio = WriteAudioClipFromFile;
    context.writeMixer = WriteAudioMixer;
    context.writeTerrain = WriteTerrainData;
    context.writeNavMesh = WriteNavMeshData;
    context.writeClip = WriteAnimationClip;
    context.writeAvatar = WriteAvatar;
    context.writeController = WriteAnimatorController;
    // Storing the function starts nothing: the engine's runtime comes up at the first lookup of a
    // class.
    context.findEngineClass = FindEngineClassLayout;
    context.checkShader = CheckShaderText;
    context.renameShader = GetRenamedShaderName;
    // Unlike the members above, this one takes the result of a call made now, so the table is
    // filled here once and not asked for again later.
    context.builtinResourceTable = EngineBuiltinResources();
}
