#pragma once
// The named inputs of a procedural material as stored in the asset: their
// value, the kit's type and index for them, their range and enumeration
// items, and which outputs they change. The run time looks inputs up by
// `name`; "$time", "$outputsize" and "$randomseed" are special. Labels,
// groups, visibility and component labels are carried for editors.
// Threading: plain records owned by their material or its snapshots.
#include <cfloat>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

// Bits of SubstanceInput::flags.
enum SubstanceInputFlags : uint32_t
{
  kSubstanceInputNeverHint = 0x1,
  kSubstanceInputChanged = 0x2, // since the last computation
  kSubstanceInputPushAsHint = 0x4,
  kSubstanceInputMustPush = 0x8,
  kSubstanceInputClamp = 0x10, // to [minimum, maximum]
};

// SubstanceInput::type values the run time tells apart.
constexpr int kSubstanceInputTypeEnum = 7;
constexpr int kSubstanceInputTypeTexture = 8;
// SubstanceInput::internalType of an image input.
constexpr int kSubstanceInternalTypeImage = 5;

struct SubstanceEnumItem
{
  int value = 0;
  std::string text;

  static const char* GetTypeString() { return "SubstanceEnumItem"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(value, "value");
    transfer.Transfer(text, "text");
  }
};

struct SubstanceValue
{
  float scalar[4] = {0, 0, 0, 0};
  PPtr<Texture2D> texture;

  static const char* GetTypeString() { return "SubstanceValue"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    static const char* const kNames[4] = {"scalar[0]", "scalar[1]", "scalar[2]", "scalar[3]"};
    for (int i = 0; i < 4; ++i)
      transfer.Transfer(scalar[i], kNames[i]);
    transfer.Transfer(texture, "texture");
  }
};

// A value handed to an input: four components and, for texture inputs, the
// Texture2D's instance ID.
struct SubstanceInputValue
{
  float scalar[4] = {0, 0, 0, 0};
  int texture = 0;
};

struct SubstanceInput
{
  std::string name, label, group, visibleIf;
  int type = 1; // 7 enumeration, 8 texture, else numeric
  SubstanceValue value;
  int internalType = 0;           // the kit's input type
  uint32_t internalIndex = 0;     // index in the linked kit handle
  uint32_t internalIdentifier = 0; // UID in the package; 0 = not yet known
  uint32_t linkedIdentifier = 0;  // UID after the linker's renames (not stored)
  std::vector<std::string> componentLabels;
  float minimum = -FLT_MAX;
  float maximum = FLT_MAX;
  float step = 0; // the asset always supplies it
  std::vector<SubstanceEnumItem> enumValues;
  uint32_t flags = kSubstanceInputMustPush; // SubstanceInputFlags
  std::set<uint32_t> alteredTexturesUID;   // stored UIDs of the outputs this input changes

  static const char* GetTypeString() { return "SubstanceInput"; }
  // Every read marks the input as to be pushed and not as a hint.
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    if (transfer.IsRemapPPtrTransfer())
    {
      transfer.Transfer(value.texture, "texture");
      return;
    }
    transfer.Transfer(name, "name");
    transfer.Transfer(label, "label");
    transfer.Transfer(group, "group");
    transfer.Transfer(visibleIf, "visibleIf");
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
    if (transfer.IsReading())
      flags = (flags & ~uint32_t(kSubstanceInputPushAsHint | kSubstanceInputMustPush)) | kSubstanceInputMustPush;
  }
};
