#pragma once
// What the description's reader and writer (DataDescription.cpp) share with
// the statement families (Described*.cpp, one file per family: objects and
// fields, meshes, textures and pictures, shaders, audio, animation, terrain,
// navigation and occlusion, fonts and the GUI skin, managers, scripts,
// procedural packages): a line's tokens, the helpers every family's parser
// uses, and the two signatures of a family's entries in the reader's and the
// writer's tables. A family's parser checks its statement, records what it
// describes in the file (with the line it starts on) and claims its local
// IDs; its writer adds what the file's statements describe to the file
// being written. Single-threaded.
#include "Tools/DataBuilder/DataDescription.h"

#include <map>
#include <string>
#include <vector>

// One statement's tokens; quoted[i] tells a quoted text ("{" is a string, { a mark).
struct Tokens
{
    std::vector<std::string> text;
    std::vector<bool> quoted;
    size_t size() const { return text.size(); }
    // A bare \ at the end of a line continues the statement on the next line.
    bool Continues() const { return !text.empty() && !quoted.back() && text.back() == "\\"; }
    void DropLast()
    {
        text.pop_back();
        quoted.pop_back();
    }
    bool empty() const { return text.empty(); }
    const std::string& operator[](size_t i) const { return text[i]; }
    // The tokens after the keyword, for the parsers that take plain texts.
    std::vector<std::string> Arguments() const { return std::vector<std::string>(text.begin() + 1, text.end()); }
};

// Appends a line's tokens to tokens; false with error for an unterminated quote.
bool Tokenize(const std::string& line, Tokens& tokens, std::string& error);

// Claims a local ID in the file; false with error when a line took it already.
bool ClaimLocalID(SInt64 localIdentifier, DescribedFile& file, std::string& error);

// A layout version as type trees keep it (1..32767).
bool ParseVersion(const std::string& text, SInt16& version, std::string& error);

// `count` finite numbers of tokens from `first`, each >= minimum.
bool ParseNumbers(const Tokens& tokens, size_t first, size_t count, float minimum, float* values);

// A C# class name, bare or with its namespace ("Rotator", "Samples.Rotator").
bool IsScriptClassName(const std::string& name);

// A statement of a file, by its keyword: `line` is the line it starts on.
typedef bool (*StatementParser)(const Tokens& tokens, int line, DescribedFile& file, std::string& error);

// What a family writes a file's assets with.
struct FileBuild
{
    const DescribedFile& file;
    const DataBuildContext& context;
    SerializedFileWriter& writer;
    std::vector<UInt8>& resource;  // the bytes of the file's resource file (audio samples)
    const std::vector<FileIdentifier>& externals;  // the file's external references, as they are written
    // The texture and pixels lines written so far, by local ID: what a
    // sprite line's rectangle must lie within.
    std::map<SInt64, WrittenTextureSize> textureSizes{};
};
typedef bool (*AssetWriter)(FileBuild& build, std::string& error);

// "line <n>: <what> '<name>': <problem>", the form of a writer's errors.
std::string AssetError(int line, const std::string& what, const std::string& name, const std::string& problem);

// A path of the description (relative to its folder) as the writer opens it.
std::string DescribedPath(const FileBuild& build, const std::string& path);

// The line and name an asset's errors give: its own, or a generated
// picture's texture's.
template<class Asset>
const Asset& Named(const Asset& asset)
{
    return asset;
}
inline const DescribedTexture& Named(const DescribedPixels& pixels) { return pixels.texture; }

// Writes each asset with write(asset, problem), a writer of the build's
// context that reads or makes what the asset needs (`haveWriter` whether
// the context has it). Without it the problem is "<what> lines need the
// data builder command, which <does>"; either way the error is
// AssetError's for the asset.
template<class Asset, class Write>
bool WriteAssets(const std::vector<Asset>& assets, const char* what, bool haveWriter, const char* does, Write&& write,
                 std::string& error)
{
    for (const Asset& asset : assets)
    {
        std::string problem = std::string(what) + " lines need the data builder command, which " + does;
        if (!haveWriter || !write(asset, problem))
        {
            error = AssetError(Named(asset).line, what, Named(asset).name, problem);
            return false;
        }
    }
    return true;
}
