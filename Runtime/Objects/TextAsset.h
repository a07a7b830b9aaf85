#pragma once
// TextAsset: an asset holding a block of text or raw bytes read from a
// serialized file (zero bytes included: the length is stored), and the
// base of the script asset and of the shader assets, which keep their
// source text in it and override its hooks. It needs no scripting runtime,
// so it lives beside the object model.
// Threading: main thread, except that a loading thread reads it.

#include <string>

#include "Runtime/Objects/Managers/NamedObject.h"

class TextAsset : public NamedObject
{
public:
    static constexpr int kClassID = 49;

    TextAsset(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    // Stores the text; the flag is for subclasses (ignored here). Answers true.
    virtual bool SetScript(const std::string& text, bool flag);
    // Sets the text through SetScript; shaders parse the new source here.
    virtual void SetScriptText(const std::string& text) { SetScript(text, false); }
    // The name of the script class the asset describes: one process-wide
    // empty string here; script assets answer their class name.
    virtual const std::string& GetScriptClassName() const;

    // Stores the text without the hooks (shaders, before they parse).
    void AssignScriptText(const std::string& text) { m_Script = text; }
    const std::string& GetScript() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& pathName) { m_PathName = pathName; }

    static void RegisterClass();

private:
    std::string m_PathName;  // path stored with the asset
    std::string m_Script;    // the text or bytes
};
