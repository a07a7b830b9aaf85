#pragma once
// A test-only observer of what scripts blit and which temporary render
// textures they take and give back, so that tests can assert an image
// effect's exact sequence of (source, target, pass), its compute-buffer
// writes, copies and indirect draws, and that every
// temporary returns to the pool. The bindings report each call before doing
// it; nothing is reported while no observer is set (the normal case).
//
// Threading: main thread only, like the bindings that report.
class ComputeBuffer;
class RenderTexture;
class Texture;
namespace Kyvex
{
class Material;
}

struct ScriptBlitEvent
{
    enum Kind
    {
        kPlainCopy,        // Graphics.Blit(source, destination)
        kMaterialBlit,     // through a material, `pass` (-1: every pass)
        kMultiTap,         // through a material with `tapCount` offsets
        kGetTemporary,     // `destination` is the texture handed out
        kReleaseTemporary,  // `destination` is the texture given back
        kRandomWriteBuffer, // `buffer` bound as random-write target `pass`
        kClearRandomWrites, // Graphics.ClearRandomWriteTargets
        kCopyCount,         // counter of `buffer` into `otherBuffer` at `offset`
        kIndirectDraw       // procedural draw of topology `pass`, arguments in `buffer` at `offset`
    };
    Kind kind = kPlainCopy;
    const Texture* source = nullptr;
    const RenderTexture* destination = nullptr;  // none: the screen
    const Kyvex::Material* material = nullptr;
    int pass = -1;
    int tapCount = 0;
    const float* taps = nullptr;  // tapCount (x, y) pairs, in texels
    int width = 0, height = 0, depthBits = 0, format = 0;  // temporaries
    const ComputeBuffer* buffer = nullptr;
    const ComputeBuffer* otherBuffer = nullptr;
    int offset = 0;  // bytes
};

using ScriptBlitObserver = void (*)(const ScriptBlitEvent& event);

// None stops observing.
void SetScriptBlitObserver(ScriptBlitObserver observer);
// Reports to the observer when there is one.
void ReportScriptBlit(const ScriptBlitEvent& event);
