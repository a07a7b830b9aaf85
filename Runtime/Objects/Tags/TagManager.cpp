/*
 * Keeps the project's tags, layers and sorting layers, and translates between their names and
 * numbers. ResetToDefaults registers the built-in names, and reading stored data starts from that
 * state before adding the project's own entries through the same RegisterTag and RegisterLayer.
 * Tags and layers are each held in two directions, name to number and number to name, which those
 * two methods fill together. Sorting layers are a plain ordered list whose order gives their
 * values, measured from the default entry.
 */
#include "Runtime/Objects/Tags/TagManager.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectLog.h"

namespace
{
struct BuiltinName
{
    int number;
    const char* name;
};

// In registration order.
const BuiltinName kBuiltinTags[] = {{0, "Untagged"}, {1, "Respawn"},     {2, "Finish"},    {3, "EditorOnly"},
                                    {5, "MainCamera"}, {7, "GameController"}, {6, "Player"}};
// Layer 3 has no built-in name, so its slot is empty after a reset.
const BuiltinName kBuiltinLayers[] = {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
}

void TagManager::ResetToDefaults()
{
    m_StringToTag.clear();
    m_TagToString.clear();
    m_LayerToIndex.clear();
    for (std::string& name : m_LayerNames)
        name.clear();
    // The default sorting layer has unique ID 0, the mark by which the other methods recognise it.
    m_SortingLayers.assign(1, SortingLayerEntry{"Default", 0});
    m_DefaultSortingLayerIndex = 0;
    for (const BuiltinName& tag : kBuiltinTags)
        RegisterTag(uint32_t(tag.number), tag.name);
    for (const BuiltinName& layer : kBuiltinLayers)
        RegisterLayer(layer.number, layer.name);
}

// emplace keeps the first entry, and the two maps are filled independently. If a stored tag
// repeats "Player", the name still maps to 6, while the new number also answers "Player". Empty
// names may repeat without a message.
void TagManager::RegisterTag(uint32_t number, const std::string& name)
{
    if (!m_StringToTag.emplace(name, number).second && !name.empty())
        ObjectLog(kObjectLogPlain, "Default GameObject Tag: " + name + " already registered", GetInstanceID());
    if (!m_TagToString.emplace(number, name).second)
        ObjectLog(kObjectLogPlain, "Default GameObject Tag for name: " + name + " already registered", GetInstanceID());
}

// The index must lie in 0 to kLayerCount - 1, as it is used unchecked on the array. The first name
// given to a slot stays; unnamed layers share the empty key, so that repeat is not logged.
void TagManager::RegisterLayer(int index, const std::string& name)
{
    if (!m_LayerToIndex.emplace(name, index).second && !name.empty())
        ObjectLog(kObjectLogPlain, "Default GameObject BitMask: " + name + " already registered", GetInstanceID());
    if (!m_LayerNames[index].empty())
        ObjectLog(kObjectLogPlain, "Default GameObject BitMask for name: " + name + " already registered", GetInstanceID());
    else
        m_LayerNames[index] = name;
}

// The 64-bit result keeps -1 distinct from every 32-bit tag number.
int64_t TagManager::StringToTag(const std::string& name) const
{
    auto found = m_StringToTag.find(name);
    return found == m_StringToTag.end() ? -1 : int64_t(found->second);
}

std::string TagManager::TagToString(uint32_t number) const
{
    auto found = m_TagToString.find(number);
    return found == m_TagToString.end() ? std::string() : found->second;
}

int TagManager::NameToLayer(const std::string& name) const
{
    auto found = m_LayerToIndex.find(name);
    return found == m_LayerToIndex.end() ? -1 : found->second;
}

std::string TagManager::LayerToName(int index) const
{
    if (index < 0 || index >= kLayerCount)
    {
        ObjectLogError("Layer index out of bounds", GetInstanceID());
        return std::string();
    }
    return m_LayerNames[index];
}

// The value is the distance from the default layer: in the order Back, Default, Front the default
// index is 1 and the values are -1, 0 and 1. An unknown ID gives 0, the same as the default, so
// IsSortingLayerIDValid is needed to tell them apart.
int TagManager::SortingLayerIDToValue(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return int(i) - m_DefaultSortingLayerIndex;
    }
    return 0;
}

bool TagManager::IsSortingLayerIDValid(uint32_t uniqueID) const
{
    return uniqueID == 0 || std::any_of(m_SortingLayers.begin(), m_SortingLayers.end(),
                                        [&](const SortingLayerEntry& entry) { return entry.uniqueID == uniqueID; });
}

// Run after reading, since the stored list may lack the default entry or hold it at another
// position. Inserting at the front leaves the layers already listed with positive values.
void TagManager::EnsureDefaultSortingLayer()
{
    auto isDefault = [](const SortingLayerEntry& entry) { return entry.uniqueID == 0; };
    if (std::none_of(m_SortingLayers.begin(), m_SortingLayers.end(), isDefault))
        m_SortingLayers.insert(m_SortingLayers.begin(), SortingLayerEntry{"Default", 0});
    m_DefaultSortingLayerIndex = int(std::find_if(m_SortingLayers.begin(), m_SortingLayers.end(), isDefault) - m_SortingLayers.begin());
}

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(2);
    // Registration never overwrites, so names left from before the read would win over the stored
    // ones unless cleared first.
    if (transfer.IsReading())
        ResetToDefaults();

    std::vector<std::string> tags;
    if (!transfer.IsReading())
    {
        // The map is ordered by number, so names are written in rising order. Their numbers are
        // not written; RegisterStoredTags hands them out again from kFirstUserTag.
        for (auto it = m_TagToString.lower_bound(kFirstUserTag);
             it != m_TagToString.end() && it->first <= uint32_t(kLastStoredUserTag); ++it)
            tags.push_back(it->second);
    }
    transfer.Transfer(tags, "tags", 0x800);
    if (transfer.IsReading())
        RegisterStoredTags(tags);

    TransferLayers(transfer);
    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    if (transfer.IsReading())
        EnsureDefaultSortingLayer();
}

// A reader that meets no stored layers (only the safe reader can) leaves the
// built-in ones alone.
template<class TransferFunction>
void TagManager::TransferLayers(TransferFunction& transfer)
{
    // ReadVersion1Layers accepts only the safe reader, so this branch must be discarded at compile
    // time for other transfer types.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            ReadVersion1Layers(transfer);
            return;
        }
    }
    // Starts from the current names, so writing stores every slot, unnamed ones included.
    std::vector<std::string> layers(m_LayerNames, m_LayerNames + kLayerCount);
    transfer.Transfer(layers, "layers", 0x800);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (!transfer.DidReadLastField())
            return;
    }
    if (transfer.IsReading())
        RegisterStoredLayers(layers);
}

// Version 1 stored each layer as a field of its own; the built-in ones keep
// their built-in names, so only the project's are read.
void TagManager::ReadVersion1Layers(SafeReadTransfer& transfer)
{
    for (int index = kFirstUserLayer; index < kLayerCount; ++index)
    {
        std::string name;
        const std::string field = "User Layer " + std::to_string(index);
        transfer.Transfer(name, field.c_str());
        // A field that was not found leaves its slot unnamed. Layer 31, the last, is read from
        // "User Layer 31".
        if (transfer.DidReadLastField())
            RegisterLayer(index, name);
    }
}

void TagManager::RegisterStoredTags(const std::vector<std::string>& tags)
{
    uint32_t number = kFirstUserTag;
    for (const std::string& name : tags)
    {
        // An empty name uses up no number: "A", "", "B" become kFirstUserTag and kFirstUserTag +
        // 1.
        if (!name.empty())
            RegisterTag(number++, name);
    }
}

void TagManager::RegisterStoredLayers(const std::vector<std::string>& layers)
{
    // Stored data may list any number of layers: only the 32 that exist are taken.
    int storedLayers = std::min<int>(int(layers.size()), kLayerCount);
    // Stored names below kFirstUserLayer are ignored, as those slots take theirs from
    // ResetToDefaults.
    for (int index = kFirstUserLayer; index < storedLayers; ++index)
        RegisterLayer(index, layers[index]);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(TagManager)

void TagManager::RegisterClass()
{
    RegisterClassAfterBase<TagManager, GlobalGameManager>("TagManager", false);
}

TagManager& GetTagManager()
{
    // The cast is unchecked: the slot must already hold a TagManager.
    return *static_cast<TagManager*>(GetManagerContext().GetManager(kTagManagerSlot));
}
