#pragma once
// A test-only observer of what scripts blit and which temporary render
// textures they take and give back, so that tests can assert an image
// effect's exact sequence of (source, target, pass) and that every
// temporary returns to the pool. The bindings report each call before doing
// it; nothing is reported while no observer is set (the normal case).
//
// Threading: main thread only, like the bindings that report.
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
        kReleaseTemporary  // `destination` is the texture given back
    };
    Kind kind = kPlainCopy;
    const Texture* source = nullptr;
    const RenderTexture* destination = nullptr;  // none: the screen
    const Kyvex::Material* material = nullptr;
    int pass = -1;
    int tapCount = 0;
    const float* taps = nullptr;  // tapCount (x, y) pairs, in texels
    int width = 0, height = 0, depthBits = 0, format = 0;  // temporaries
};

using ScriptBlitObserver = void (*)(const ScriptBlitEvent& event);

// None stops observing.
void SetScriptBlitObserver(ScriptBlitObserver observer);
// Reports to the observer when there is one.
void ReportScriptBlit(const ScriptBlitEvent& event);
