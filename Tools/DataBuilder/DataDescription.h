#pragma once
// The builder's text description: files, the objects in them and their fields
// (basic values, strings, references, records declared as structs, and arrays
// of each), written line by line (see docs/scenes.md). Parsing checks every
// line and reports the first error with its line number; building writes each
// described file through SerializedFileWriter, so objects get the same type
// trees and bytes as values transferred in code. The reader and the writer
// are tables of the statement families (StatementFamily.h), one source file
// each.
#include "Tools/DataBuilder/EngineClassLayout.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct DescribedStruct;

struct DescribedField
{
    std::string type;                // "int", "string", "float[]", "PPtr<GameObject>", "PPtr<Transform>[]",
                                     // "Vector3f", "pair[]" (vector), "ClassHash{}" (map), "align", ...
    std::string name;
    std::vector<std::string> values; // basic values and strings; a reference is two (file ID, path ID)
    UInt32 metaFlags = 0;
    // A record or an array of records: the declared struct, and the record's
    // own fields (a record) or one record named "data" per element (an array).
    // A record written without values keeps no fields of its own: it takes
    // the struct's (its defaults), shared rather than copied.
    std::shared_ptr<const DescribedStruct> record{};
    std::vector<DescribedField> fields{};
    int line = 0;                    // an object's field: its line, for errors found when building
};

// A named record type (a nested structure such as "Vector3f" or "pair"): its
// fields, whose values are the defaults of a record written without values.
struct DescribedStruct
{
    std::string name;                // the name fields of the description use
    std::string typeName;            // the type name in type trees (the name unless given)
    SInt16 version = 1;              // the record's layout version, 1..32767
    std::vector<DescribedField> fields;
    int depth = 1;                   // levels of records, this one included (at most 64)
    size_t expandedFields = 0;       // fields of one record, nested records' included (at most 2^20)
};

struct DescribedObject
{
    SInt64 localIdentifier = 0;
    UInt16 classID = 0;
    std::string className;
    // The class's layout version in its type tree, 1..32767, as the line
    // gives it. A line without one (versionGiven false) is written at the
    // layout the engine's code writes for the class now (see
    // WriteDescribedObjects, Tools/DataBuilder/DescribedObjects.h); 1 stands
    // until then, and stays for a class the engine declares no version of or
    // when building without the engine's classes.
    SInt16 version = 1;
    bool versionGiven = false;
    std::vector<DescribedField> fields;
    // `script <class>`: the script class (made by the file's `scripts` line)
    // this object's script type and its "PPtr<MonoScript>" fields written
    // without values refer to; empty for none or a script type by index.
    std::string scriptClass;
    std::vector<size_t> scriptFields; // indices of those fields
    // Once its class is found: the class's full name and the fields the
    // engine reads into an object of it (those of the MonoBehaviour itself
    // aside), against which the object's other fields are checked.
    std::string checkedScript;
    std::vector<std::string> checkedScriptFields;
    std::map<std::string, std::string> checkedScriptTypes;  // of those the engine stores by a type of its own
    std::map<std::string, std::string> unstoredScriptFields;  // declared but passed over by the engine: name -> why
    int line = 0;                    // of the object line, for errors found when building
    bool managerDefault = false;     // written by the managers line: an object of its class described in the file replaces it
};

// A mesh made in code (a procedural shape) and written through the mesh's
// own transfer.
struct DescribedMesh
{
    SInt64 localIdentifier = 0;
    std::string shape;               // one of ProceduralMeshShapes()
    std::string name;                // the mesh's name (the shape's when not given)
    int compression = 0;             // 0-3
    UInt32 usageFlags = 0;           // 2: a convex, 4: a triangle collision mesh cooked into the file
};

// A shader (class 48) whose source is a shader-language text file, stored
// as the shader's script text.
struct DescribedShader
{
    SInt64 localIdentifier = 0;
    std::string name;                // the shader asset's name
    std::string path;                // the text file, relative to the description
    std::vector<SInt64> dependencies; // shaders of the same file it names (m_Dependencies), in order
    int line = 0;
};

// A 2D texture from a PNG or JPEG file, written through the texture's own
// transfer (kyvex_textureimport, Tools/TextureImport).
struct DescribedTexture
{
    SInt64 localIdentifier = 0;
    std::string name;
    std::string path;                // as written: relative to the description's folder
    int filterMode = 1;              // 0 point, 1 bilinear, 2 trilinear
    int wrapMode = 0;                // 0 repeat, 1 clamp
    bool wrapGiven = false;          // the line says wrap; if not, a texture a sprite is cut from clamps
    bool bleedTransparent = false;   // a sprite is cut from it: see AsWritten in DescribedTextures.cpp
    bool mipmaps = true;
    int line = 0;
};

// A 2D texture of generated pixels (`pixels` line): a pattern of the given
// size in the given colours, written through the texture's own transfer
// (kyvex_textureimport). The pixels come from MakePatternPixels
// (Tools/DataBuilder/Pixels/PixelPatterns.h).
struct DescribedPixels
{
    DescribedTexture texture;        // local ID, name, sampling and line; no file
    std::string pattern;             // one of PixelPatterns()
    int width = 0, height = 0;       // texels, 1..4096 each
    bool alpha8 = false;             // Alpha8 (the colours' alpha only), else RGBA32
    bool readable = true;            // scripts may read the pixels
    std::vector<std::array<UInt8, 4>> colours; // r, g, b, a each, in the order given
    int border = 0;                  // frame pattern: texels from an edge in the first colour
};

// A sprite over a texture of the same file (`sprite` line), written through
// the sprite's own transfer. Its mesh is the quad of its texture rectangle
// around the rectangle's centre, its pivot.
struct DescribedSprite
{
    SInt64 localIdentifier = 0;
    std::string name;
    SInt64 textureIdentifier = 0;    // 0 for none; a local ID where nothing is gives a missing texture
    float rect[4] = {0, 0, 0, 0};    // x, y, width, height in the texture's pixels; width and height > 0
    float border[4] = {0, 0, 0, 0};  // left, bottom, right, top, pixels >= 0
    float padding[4] = {0, 0, 0, 0}; // transparent margins trimmed away: left, bottom, right, top
    float pixelsPerUnit = 100;       // > 0
    bool tightPacking = false;       // packed to its outline: its texture rectangle means nothing
    int line = 0;
};

// A dynamic font whose font data is a font file's bytes, written through the
// font's own transfer (kyvex_fontimport, Tools/FontImport).
struct DescribedFont
{
    SInt64 localIdentifier = 0;
    std::string name;                // the asset's name; without its extension, the font's name
    std::string path;                // as written: relative to the description's folder
    int fontSize = 16;               // pixels
    SInt64 textureIdentifier = 0;    // the font texture written with it; 0 for none
    SInt64 materialIdentifier = 0;   // the material it draws with, described in the file; 0 for none
    int line = 0;
};

// `guiskin`: the engine's default GUI skin, a script object of the engine
// class GUISkin made in code (its twenty styles, the scrollbar parts' styles,
// the generated textures the styles draw with), written by the skin writer.
struct DescribedSkin
{
    static constexpr int kTextureCount = 26;  // at local IDs firstTexture to firstTexture + 25
    SInt64 localIdentifier = 0;
    SInt64 scriptIdentifier = 0;     // the file's MonoScript of the class GUISkin
    SInt16 scriptTypeIndex = -1;     // the file's script type naming that MonoScript
    SInt64 firstTextureIdentifier = 0;
    SInt64 fontIdentifier = 0;       // the skin's font in this file; 0 for none
    int line = 0;
};

// An audio clip from a sound file, its samples encoded into the sound kit's
// sample bank inside the described file's resource file ("<file>.resource"
// beside it), written through the clip's own transfer (kyvex_audioimport,
// Tools/AudioImport).
struct DescribedAudio
{
    SInt64 localIdentifier = 0;
    std::string name;
    std::string path;                // as written: relative to the description's folder
    int loadType = 0;                // 0 decompressed when opened, 1 compressed in memory, 2 streamed
    bool preload = true;             // opened when the clip loads
    bool background = false;         // opened without blocking
    bool legacy3D = false;
    int line = 0;
};

// One effect on a described mixer group, in chain order. `kind` is the
// builder's name of the effect ("lowpass", "echo", "send", "duck", ...,
// MixerEffectKinds()); its parameters are named as the effect's own
// definition names them and resolved by the mixer writer.
struct DescribedMixerEffect
{
    std::string kind;
    SInt32 type = 0;                  // the stored effect type (MixerEffectType)
    bool hasWet = false;              // the effect has a wet-mix (or send) level
    float wet = 0.0f;                 // dB: the wet-mix level (a send's: its send level)
    bool bypass = false;
    SInt64 sendGroup = 0;             // a send's target: a group of the same mixer...
    int sendEffect = -1;              // ...and its effect number there (a receive or a duck)
    std::vector<std::pair<std::string, float>> parameters; // (name as written, value), in order
    int line = 0;
};

// `mixergroup <local ID> <name> <mixer local ID> [parent <group local ID>] [volume <dB>]
// [pitch <ratio>] [mute on|off] [solo on|off] [bypass-effects on|off] [effect <kind> ...]...`:
// an AudioMixerGroup of the mixer. The mixer's first group is its master
// group; the others hang under their parent (the master when not given).
struct DescribedMixerGroup
{
    SInt64 localIdentifier = 0;
    std::string name;
    SInt64 parent = 0;                // 0: the master group
    float volume = 0.0f;              // dB, -80 (silent) .. 20
    float pitch = 1.0f;               // ratio, > 0
    bool mute = false, solo = false, bypassEffects = false;
    std::vector<DescribedMixerEffect> effects;
    int line = 0;
};

// One value a snapshot sets: a group's volume or pitch, an effect's wet
// level or one of its parameters (by name).
struct DescribedSnapshotValue
{
    enum Kind
    {
        kVolume,
        kPitch,
        kWet,
        kParameter,
    } kind = kVolume;
    SInt64 group = 0;
    int effect = -1;                  // kWet, kParameter: the effect number on the group
    std::string parameter;            // kParameter
    float value = 0.0f;
};

// `mixersnapshot <local ID> <name> <mixer local ID> [volume <group> <dB>]...
// [pitch <group> <ratio>]... [wet <group> <effect> <dB>]... [parameter <group>
// <effect> <name> <value>]...`: an AudioMixerSnapshot of the mixer, whose
// values are the groups' lines' with the ones it sets in their place.
struct DescribedMixerSnapshot
{
    SInt64 localIdentifier = 0;
    std::string name;
    std::vector<DescribedSnapshotValue> values;
    int line = 0;
};

// `mixer <local ID> <name> [start <snapshot local ID>] [output <group local ID>]
// [suspend on|off] [suspend-threshold <dB>]`, with the groups and snapshots
// of the lines that name it: an AudioMixer (class 240) whose compiled graph
// the mixer writer (Tools/AudioImport) makes from them, written through the
// mixer's own transfer with its groups (273) and snapshots (272).
struct DescribedMixer
{
    SInt64 localIdentifier = 0;
    std::string name;
    SInt64 startSnapshot = 0;         // 0: the first snapshot
    SInt64 outputGroup = 0;           // a group of another mixer of the file; 0: the audio manager's output
    bool enableSuspend = true;
    float suspendThreshold = -80.0f;  // dB
    std::vector<DescribedMixerGroup> groups;       // the master first
    std::vector<DescribedMixerSnapshot> snapshots; // at least one
    int line = 0;
};

// One splat layer of a described terrain: a texture of the file and the
// world size of one tile of it.
struct DescribedSplatLayer
{
    SInt64 texture = 0;
    float tileSize[2] = {15.0f, 15.0f};
};

// A detail layer of a described terrain.
struct DescribedGrassLayer
{
    SInt64 texture = 0;
    int renderMode = 2;   // 0 billboards, 1 vertex-lit, 2 waving grass
    int patchCount = 0;   // patches a side
    int patchSamples = 8; // samples a patch side
    int objects = 0;      // 0..255 a sample
};

struct DescribedTreeGrid
{
    SInt64 prefab = 0; // local ID of a game object
    int count = 0;     // trees a side, 0..256 (0: the prototype alone)
};

// One tree placed by hand; its prototype index is written as given, even
// outside the prototypes (for the loader's checks).
struct DescribedTree
{
    int prototype = 0;
    float x = 0.0f, z = 0.0f;  // 0..1 of the terrain's width and length
    float widthScale = 1.0f;   // 0 or more
    float heightScale = 1.0f;  // 0 or more
    std::array<UInt8, 4> colour = {255, 255, 255, 255}; // tint r, g, b, a
};

// `terrain <localID> <name> <shape> <size> [height H] [scale X Y Z]
// [bump S] [seed N] [broken <kind>] [layer <texture> <tile x> <tile z>]...
// [alphamap <texture>]... [alphamap-resolution N] [basemap-resolution N]
// [grass <texture> <render mode> <patches> <samples> <objects>]...
// [trees <prefab> <n>]... [tree <prototype> <x> <z> <width scale>]...`:
// a TerrainData whose heightmap is a generated shape (flat, ramp, bump,
// fractal) of size x size samples, size 16 x 2^L + 1 from 33 to 1025, with
// its patch errors and height ranges, and splat layers blended by the
// alphamaps (textures of the file, four layers each); `broken` writes a
// deliberately inconsistent asset (kinds in BrokenTerrainKinds()) for the
// loader's checks; each `grass` is a detail layer of the texture, painted
// with the same count on every sample of a grid of patches (the texture is
// also listed for the atlas the loading thread packs); each `trees` is a
// tree prototype of the prefab (a game object of the file) placed n x n
// times on an even grid, at full scale and white, and each `tree` one more
// white tree of the given prototype index. Written through the
// TerrainData's own transfer
// (kyvex_terrainimport, Tools/TerrainImport).
struct DescribedTerrain
{
    SInt64 localIdentifier = 0;
    std::string name;
    std::string shape;                // flat, ramp, bump or fractal
    int size = 33;
    float height = 1.0f;              // 0..1 of the height scale (0 for flat when not given)
    float scale[3] = {1.0f, 100.0f, 1.0f};
    int bumpSize = 3;
    int seed = 1;
    std::string broken;               // empty: a consistent asset
    std::vector<DescribedSplatLayer> layers;
    std::vector<SInt64> alphamaps;    // local IDs of textures
    int alphamapResolution = 512;     // texels a side
    int baseMapResolution = 512;
    std::vector<DescribedGrassLayer> grass;
    std::vector<DescribedTreeGrid> trees;
    std::vector<DescribedTree> singleTrees; // after the grids' trees
    int line = 0;
};

// `navmesh <localID> <name> tiles <W>x<H> tileSize <S> [cell <C>] [grid <n>]
// [hole <x>,<z>]... [broken magic]`: a NavMeshData of W x H tiles (cells 0..W-1
// along x, 0..H-1 along z), each a flat grid of n x n square polygons at
// height 0, baked with tileSize S and cell size C (walkable height 2, radius
// 0.5, climb 0.4); a hole leaves the tile of that cell out; `broken magic`
// writes every blob with a wrong magic word. In a big-endian file the blobs
// are stored in that byte order. Written through the NavMeshData's own
// transfer (kyvex_navmeshimport, Tools/NavMeshImport).
struct DescribedNavMesh
{
    SInt64 localIdentifier = 0;
    std::string name;
    int tilesX = 1;
    int tilesZ = 1;
    float tileSize = 4.0f;            // > 0
    float cellSize = 0.25f;           // > 0
    int grid = 1;                     // squares per tile side, 1..16
    std::vector<std::pair<int, int>> holes; // tile cells (x, z) left out
    bool brokenMagic = false;
    int line = 0;
};

// One key of a described clip curve: its time (seconds) and values (a
// position's x, y, z; a turn's angle in degrees in the first).
struct DescribedClipKey
{
    float time = 0.0f;
    float values[3] = {0.0f, 0.0f, 0.0f};
};

// A clip curve of one object below the Animator: its transform's local
// position, a turn of its local rotation about one axis, or one float of its
// renderer's material (a property name as the renderer's material binding
// takes it, "material._EmissionColor.b"); or a channel of the Animator
// itself (a muscle curve: the motion and root transforms, the IK goals, the
// body and finger muscles, by their index in the Animator's attribute
// table). Keys are joined by straight lines (a turn's angle, the rotation
// following it at every sample).
struct DescribedClipCurve
{
    enum Kind
    {
        kPosition,
        kTurn,
        kMaterial,
        kMuscle,
    } kind = kPosition;
    std::string path;                // below the Animator's transform; "" for that transform
    int axis = 0;                    // a turn's: 0 x, 1 y, 2 z
    std::string property;            // a material curve's
    int attribute = 0;               // a muscle curve's: 0..154, the Animator attribute index
    std::vector<DescribedClipKey> keys; // ascending times
};

// An event of a clip: at `time` the function of that name is called on the
// animated object's scripts, with the one parameter given.
struct DescribedClipEvent
{
    float time = 0.0f;               // seconds, 0 or more
    std::string function;
    float floatParameter = 0.0f;
    int intParameter = 0;
    std::string stringParameter;
};

// `clip <localID> <name> length <s> [loop on|off] [rate <samples/s>] [legacy on|off]
// [position <path> <t>,<x>,<y>,<z>...]... [turn <path> x|y|z <t>,<degrees>...]...
// [material <path> <property> <t>,<value>...]... [muscle <attribute> <t>,<value>...]...
// [root-motion <path>] [event <t> <function> [float <v>|int <n>|string <text>]]...`:
// an AnimationClip (class 74) whose muscle clip holds the curves (a legacy
// clip: the curves the legacy Animation component samples), compiled by the
// animation module's clip compiler and written through the clip's own
// transfer (kyvex_animationimport, Tools/AnimationImport). The position and
// turn of the root-motion path become the clip's motion curves, which move
// the Animator's object when it applies root motion.
struct DescribedClip
{
    SInt64 localIdentifier = 0;
    std::string name;
    float length = 1.0f;             // seconds, > 0
    bool loop = false;
    float rate = 30.0f;              // samples a second of a turn's rotation, 1..1000
    bool legacy = false;             // for the legacy Animation component
    bool rootMotion = false;         // rootMotionPath's curves are the motion curves
    std::string rootMotionPath;
    std::vector<DescribedClipCurve> curves;
    std::vector<DescribedClipEvent> events; // ascending times
    int line = 0;
};

// A node of a described rig: its name, its parent's name (empty for the
// root) and its local position.
struct DescribedRigNode
{
    std::string name;
    std::string parent;
    float position[3] = {0.0f, 0.0f, 0.0f};
};

// `avatar <localID> <name> <root node> [node <name> <parent> <x>,<y>,<z>]...
// [root-motion <node>] [bone <human bone index> <node>]...`: an Avatar (class
// 90) of the rig, generic unless bones are mapped, compiled by the animation
// module's avatar compiler and written through the avatar's own transfer.
struct DescribedAvatar
{
    SInt64 localIdentifier = 0;
    std::string name;
    std::vector<DescribedRigNode> nodes; // the root first
    std::string rootMotionNode;      // empty: none
    std::vector<std::pair<int, std::string>> humanBones;
    int line = 0;
};

struct DescribedCondition
{
    UInt32 mode = 1;                 // 1 if, 2 if-not, 3 greater, 4 less, 6 equals, 7 not-equal
    std::string parameter;
    float threshold = 0.0f;
};

struct DescribedTransition
{
    std::string from;                // a state's name
    std::string to;
    float duration = 0.0f;           // seconds
    float exitTime = 0.0f;           // normalized time of `from`
    bool hasExitTime = false;
    std::vector<DescribedCondition> conditions;
};

struct DescribedControllerParameter
{
    std::string name;
    UInt32 type = 1;                 // 1 float, 3 int, 4 bool, 9 trigger
    float defaultValue = 0.0f;
};

// A child of a blend tree state: a clip of the file and where the tree
// places it (one of the three, by the tree's kind).
struct DescribedBlendChild
{
    SInt64 clip = 0;                 // an AnimationClip of the file (a `clip` line)
    float threshold = 0.0f;          // 1D: its value of the blended parameter
    float position[2] = {0, 0};      // 2D: its point in the plane of the two parameters
    std::string parameter;           // direct: the float parameter that is its weight
};

struct DescribedState
{
    // What the state plays: one clip, or a blend tree of children whose
    // weights follow float parameters. The values are the engine's blend
    // types less one (kClip is not a tree).
    enum Motion
    {
        kClip,
        kBlend1D,             // `blend <parameter>`, children by threshold
        kSimpleDirectional,   // `blend2d simple-directional <x> <y>`, children by position
        kFreeformDirectional, // `blend2d freeform-directional <x> <y>`
        kFreeformCartesian,   // `blend2d freeform-cartesian <x> <y>`
        kDirect,              // `direct`, each child weighted by its own parameter
    };
    std::string name;
    Motion motion = kClip;
    SInt64 clip = 0;                 // kClip: an AnimationClip of the file (a `clip` line)
    std::string parameter;           // 1D, 2D: the (x) parameter
    std::string parameterY;          // 2D: the y parameter
    std::vector<DescribedBlendChild> children; // blend trees, in order
    bool normalized = false;         // direct: weights summing above 1 are divided by their sum
    float speed = 1.0f;
};

// A layer of a controller: a state machine of its own (named after the
// layer, the first state its default) and how its pose goes over the
// layers before it. The first layer is "Base", of weight 1, override.
struct DescribedLayer
{
    std::string name;
    float weight = 1.0f;             // 0 to 1
    bool additive = false;           // false: override
    std::vector<DescribedState> states;
    std::vector<DescribedTransition> transitions; // between states of this layer
};

// `controller <localID> <name> [parameter <name> float|int|bool|trigger <default>]...
// [state <name> <clip local ID>|blend ...|blend2d ...|direct [speed <s>] [child ...]...]...
// [transition <from> <to> [duration <s>] [exit-time <t>] [when <parameter> <mode> <threshold>]...]...
// [layer <name> [weight <w>] [blending override|additive] then its states and transitions]...`:
// an AnimatorController (class 91) of one layer per state machine, the
// first "Base", each machine's first state its default, compiled by the
// animation module's controller compiler and written through the
// controller's own transfer; its clip list is the states' and children's
// clips, in order of first use over the layers.
struct DescribedController
{
    SInt64 localIdentifier = 0;
    std::string name;
    std::vector<DescribedControllerParameter> parameters;
    std::vector<DescribedLayer> layers; // never empty once parsed: "Base" first
    int line = 0;
};

// The kinds of a `broken` terrain: samples fewer than declared ("short"),
// a width too small for its levels ("narrow"), too few patch errors
// ("errors"), huge detail counts ("details"), layers without alphamaps
// ("alphamaps").
const std::vector<std::string>& BrokenTerrainKinds();

// `scripts <folder> [assembly <name>] [package <name>]... [reference <name>]...`:
// the C# files of a folder and its subfolders (but those named Tests),
// compiled into an assembly of the data folder's "Managed", with a MonoScript
// per class; each package is a pkg-config name of an assembly the scripts
// reference, each reference another assembly of the engine's Managed folder
// that the scripts use. A file may have several, each its own assembly: a
// later line's scripts also reference the assemblies of the lines before it.
struct DescribedScripts
{
    std::string folder;              // as written: relative to the description's folder
    std::string assembly;            // without ".dll"; the folder's name when not given
    std::vector<std::string> packages;
    std::vector<std::string> references; // without ".dll", in the order given
    int line = 0;
};

// `occlusion` line: the scene's SceneSettings, made from the file's
// occlusion areas, portals and static renderers when the file is built
// (Tools/DataBuilder/DescribedOcclusion.h).
struct DescribedOcclusion
{
    SInt64 localIdentifier = 0;
    std::vector<SInt64> staticRenderers; // mesh renderer local IDs; empty: every mesh renderer of the file
    int line = 0;
};

struct DescribedFile
{
    std::string name;
    std::set<SInt64> localIdentifiers;    // every local ID the file's lines take
    SerializedFileWriteOptions options;
    std::vector<DescribedObject> objects;
    std::vector<DescribedMesh> meshes;    // written after the objects
    std::vector<DescribedShader> shaders;   // written after the meshes
    std::vector<DescribedTexture> textures; // written after the meshes
    std::vector<DescribedPixels> pixels;    // written after the textures
    std::vector<DescribedSprite> sprites;   // written after the generated textures
    std::vector<DescribedFont> fonts;       // written after the sprites
    std::vector<DescribedSkin> skins;       // written after the fonts
    std::vector<DescribedAudio> audio;      // written after the skins
    std::vector<DescribedMixer> mixers;     // written after the audio
    std::vector<DescribedOcclusion> occlusion; // written after the objects, at most one
    std::vector<DescribedTerrain> terrains; // written after the audio
    std::vector<DescribedNavMesh> navMeshes; // written after the terrains
    std::vector<DescribedClip> clips;       // written after the navigation meshes
    std::vector<DescribedAvatar> avatars;   // written after the clips
    std::vector<DescribedController> controllers; // written after the avatars
    std::vector<DescribedScripts> scripts;  // in compile order, each assembly once
    std::vector<FileIdentifier> externals;
    std::vector<SerializedScriptType> scriptTypes;
    std::vector<std::pair<SInt64, SInt16>> scriptTypeOfObject; // local identifier -> script type index
};

struct DataDescription
{
    std::vector<DescribedFile> files;
    std::vector<std::shared_ptr<const DescribedStruct>> structs; // in declaration order
    std::map<std::string, std::vector<UInt8>> packages;         // procedural-texture packages by name
};

// A record field's fields: its own values, or its struct's defaults.
const std::vector<DescribedField>& DescribedRecordFields(const DescribedField& field);

// Parses text; on failure returns false and sets error ("line N: ...").
bool ParseDataDescription(const std::string& text, DataDescription& description, std::string& error);

// The size of a texture a line wrote, in texels.
struct WrittenTextureSize
{
    int width = 0, height = 0;
};

// Adds a described texture, read from the file at path, to writer, and
// gives the picture's size (which the file's sprites must lie within); false
// with error (no line number) when the file cannot be read or decoded.
typedef bool (*DescribedTextureWriter)(const DescribedTexture& texture, const std::string& path,
                                       SerializedFileWriter& writer, WrittenTextureSize& size, std::string& error);

// Adds a texture of generated pixels to writer; false with error (no line
// number) when it cannot be made.
typedef bool (*DescribedPixelsWriter)(const DescribedPixels& pixels, SerializedFileWriter& writer, std::string& error);

// Adds a described sprite to writer; false with error (no line number) when
// it cannot be made.
typedef bool (*DescribedSpriteWriter)(const DescribedSprite& sprite, SerializedFileWriter& writer, std::string& error);

// Adds a described font, read from the file at path, to writer; false with
// error (no line number) when the file cannot be read.
typedef bool (*DescribedFontWriter)(const DescribedFont& font, const std::string& path, SerializedFileWriter& writer,
                                    std::string& error);

// Adds the described skin and its textures to writer.
typedef void (*DescribedSkinWriter)(const DescribedSkin& skin, SerializedFileWriter& writer);

// Adds a described terrain to writer; false with error (no line number)
// when it cannot be made.
typedef bool (*DescribedTerrainWriter)(const DescribedTerrain& terrain, SerializedFileWriter& writer,
                                       std::string& error);

// Adds a described navigation mesh to writer; false with error (no line
// number) when it cannot be made.
typedef bool (*DescribedNavMeshWriter)(const DescribedNavMesh& navMesh, SerializedFileWriter& writer,
                                       std::string& error);

// Adds a described animation clip, avatar or controller to writer; false
// with error (no line number) when it cannot be made.
typedef bool (*DescribedClipWriter)(const DescribedClip& clip, SerializedFileWriter& writer, std::string& error);
typedef bool (*DescribedAvatarWriter)(const DescribedAvatar& avatar, SerializedFileWriter& writer, std::string& error);
typedef bool (*DescribedControllerWriter)(const DescribedController& controller, SerializedFileWriter& writer,
                                          std::string& error);

// Adds a described audio clip, read from the sound file at path, to writer,
// appending its sample data to `resource`, the bytes of the resource file
// named `resourceName`; false with error (no line number) when the file
// cannot be read or encoded.
typedef bool (*DescribedAudioWriter)(const DescribedAudio& audio, const std::string& path,
                                     const std::string& resourceName, std::vector<UInt8>& resource,
                                     SerializedFileWriter& writer, std::string& error);

// Adds a described mixer with its groups and snapshots to writer; false
// with error when it cannot be made (an effect parameter its effect does
// not have, a value out of its range): the error names the line of the
// statement at fault ("line <n>: ...").
typedef bool (*DescribedMixerWriter)(const DescribedMixer& mixer, SerializedFileWriter& writer, std::string& error);

// One error of the shader language's parser: the line of the text it is on
// (from 1; 0 where it names none) and its message.
struct ShaderTextProblem
{
    int line = 0;
    std::string message;
};

// Whether the shader language reads a shader line's text (composed): false
// with the parser's errors when it does not (the player would draw the
// shader in the error shader's magenta and say only that it is unsupported).
typedef bool (*DescribedShaderCheck)(const std::string& text, std::vector<ShaderTextProblem>& problems);

// The name a built-in shader now has for one of its earlier names ("Diffuse"
// is "Legacy Shaders/Diffuse"), as the player follows it for a fallback or
// dependency; null for a name that is no earlier name.
typedef const char* (*DescribedShaderRename)(const std::string& name);

// A fixed object of the built-in resource file, as the engine's table of
// built-in resources lists it.
struct BuiltinResourceEntry
{
    std::string name;                // "Arial.ttf"
    int classID = 0;
    SInt64 localIdentifier = 0;      // in the built-in resource file
};

// What building takes besides the description: where its relative paths
// start, the engine's "Managed" folder (KyvexEngine.dll and the runtime root
// that a `scripts` line links into the data folder), the script-class lister
// (ListScriptClasses.exe, run with mono), the texture, pixels, sprite, font,
// skin, audio and mixer writers and the shader check. Texture, pixels, sprite, font, guiskin,
// audio, mixer and scripts lines are refused without them. With the engine's classes
// (findEngineClass), every object written by hand is checked against its
// class (Tools/DataBuilder/DescribedClassCheck.h) and one described without
// a version is written at its class's current layout version; without, any
// class ID and field is written as described, at version 1 when none is
// given.
struct DataBuildContext
{
    EngineClassFinder findEngineClass = nullptr;
    // The built-in resource file (what the player reads as "library/kyvex
    // default resources") and the engine's table of its fixed objects, which
    // the managers line's ScriptMapper and ResourceManager list; without the
    // file the line writes neither (Tools/DataBuilder/DescribedManagers.h).
    std::string builtinResourcesFile;
    std::vector<BuiltinResourceEntry> builtinResourceTable;
    std::string descriptionFolder = ".";
    // Where the player opens a file's resource file (its audio clips'
    // samples): empty for the data folder, a bundle's archive folder
    // ("archive:/CAB-name/") for files that go into a bundle.
    std::string resourceFolder;
    std::string engineManagedFolder;
    std::string scriptClassLister;
    DescribedTextureWriter writeTexture = nullptr;
    DescribedPixelsWriter writePixels = nullptr;
    DescribedSpriteWriter writeSprite = nullptr;
    DescribedFontWriter writeFont = nullptr;
    DescribedSkinWriter writeSkin = nullptr;
    DescribedAudioWriter writeAudio = nullptr;
    DescribedTerrainWriter writeTerrain = nullptr;
    DescribedNavMeshWriter writeNavMesh = nullptr;
    DescribedClipWriter writeClip = nullptr;
    DescribedAvatarWriter writeAvatar = nullptr;
    DescribedControllerWriter writeController = nullptr;
    DescribedMixerWriter writeMixer = nullptr;
    DescribedShaderCheck checkShader = nullptr;  // none: shader texts are stored unread
    DescribedShaderRename renameShader = nullptr;  // none: earlier names of built-in shaders find nothing
    // The command's checks of the links between objects, as warnings with
    // their lines (the build goes on: the player repairs or reads as null
    // what they name, and fixtures write such links on purpose): a transform
    // that is its own ancestor, a reference to a local ID the file does not
    // hold or to a file ID past its external references. None when null.
    std::vector<std::string>* warnings = nullptr;
};

// Writes one described file's bytes (fields were checked when parsed), and
// into `resource` (when given) the bytes of its resource file, which its
// audio lines fill.
bool BuildDescribedFile(const DescribedFile& file, std::vector<UInt8>& bytes, std::string& error,
                        const DataBuildContext& context = DataBuildContext(), std::vector<UInt8>* resource = nullptr);
// The name of a file's resource file.
std::string ResourceFileName(const std::string& fileName);

// Writes every described file into folder (with its resource file when it
// has one); false (with error) on the first failure. A file with a `scripts` line first gets its assembly compiled into
// folder/Managed and its MonoScripts and scripting-manager entries added.
bool BuildDataFolder(const DataDescription& description, const std::string& folder, std::string& error,
                     const DataBuildContext& context = DataBuildContext());

// A handful of valid files of several versions and both byte orders, as seeds
// for fuzzing the reader.
std::vector<std::vector<UInt8>> MakeFuzzSeedFiles();
