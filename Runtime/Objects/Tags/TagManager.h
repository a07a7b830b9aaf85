#pragma once
// TagManager: the names of the project's tags, layers and sorting layers.
// Game objects store a tag number and a layer index; renderers and canvases
// store a sorting-layer identifier. Built-in tags are numbered 0-7, project
// tags from 20000 on; layers 0-7 are built-in, 8-31 the project's. Stored
// data of version 1 (one field per layer) is read too; a reader that finds a
// part missing from the stored data keeps the built-in state for it.
// Threading: main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Objects/Managers/GameManager.h"

class SafeReadTransfer;

struct SortingLayerEntry
{
    std::string name;
    uint32_t uniqueID = 0;  // 0 is reserved for "Default"

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
        transfer.Align();
    }
};

class TagManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 78;
    enum
    {
        kLayerCount = 32,
        kFirstUserLayer = 8,
        kFirstUserTag = 20000,
        kLastStoredUserTag = 30000,
    };

    TagManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}

    // Only the built-in tags, layers and the "Default" sorting layer.
    void ResetToDefaults() override;
    int GetClassID() const override { return kClassID; }
    bool IsClassFlagSet() const override { return true; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    // The first registration of a name or number wins; duplicates are logged.
    void RegisterTag(uint32_t number, const std::string& name);
    void RegisterLayer(int index, const std::string& name);

    // -1 when the name is unknown.
    int64_t StringToTag(const std::string& name) const;
    // Empty when the number is unknown.
    std::string TagToString(uint32_t number) const;
    int NameToLayer(const std::string& name) const;
    // Logs "Layer index out of bounds" and gives "" outside 0-31.
    std::string LayerToName(int index) const;

    // The layer's place in drawing order relative to "Default"; 0 when unknown.
    int SortingLayerIDToValue(uint32_t uniqueID) const;
    bool IsSortingLayerIDValid(uint32_t uniqueID) const;
    const std::vector<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }

    static void RegisterClass();

private:
    template<class TransferFunction> void TransferLayers(TransferFunction& transfer);
    void ReadVersion1Layers(SafeReadTransfer& transfer);
    // Stored project tags take the numbers from 20000 on, empty names none.
    void RegisterStoredTags(const std::vector<std::string>& tags);
    // Stored names of layers 8-31; entries past 31 are ignored.
    void RegisterStoredLayers(const std::vector<std::string>& layers);
    // Puts "Default" (identifier 0) first when the list lacks it, and finds its index.
    void EnsureDefaultSortingLayer();

    std::map<std::string, uint32_t> m_StringToTag;
    std::map<uint32_t, std::string> m_TagToString;
    std::string m_LayerNames[kLayerCount];
    std::map<std::string, int> m_LayerToIndex;
    std::vector<SortingLayerEntry> m_SortingLayers;
    int m_DefaultSortingLayerIndex = 0;
};

// The manager of context slot 2.
TagManager& GetTagManager();
