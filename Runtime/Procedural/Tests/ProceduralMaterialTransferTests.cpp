// The serialized form of procedural materials: field order, round trips in
// both byte orders and through the safe reader, the loading-behaviour and
// flag rules of every read, older layouts, and the prototype-name rule.
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Procedural/Tests/ProceduralTestSupport.h"

namespace
{
// A procedural material as an older file stores it: material version 2
// held one size, files before the loading behaviour held only the flag.
struct StoredProceduralMaterial
{
  // Written as the stored version, by which the reader picks its rules; the tests lower it to 2 or
  // 3 to imitate older layouts.
  int version = 6;
  std::string name = "Rock";
  int maximumSize = -1; // stored when not negative
  int width = -1;       // m_Width and m_Height, stored when not negative
  UInt32 flags = 0;
  int loadingBehavior = -1; // stored when not negative
  std::string prototypeName;
  std::vector<UInt32> inputFlags;

  // Carries the real class's type name, so that the stored data passes for a procedural material.
  static const char* GetTypeString() { return "ProceduralMaterial"; }
  template<class T>
  void Transfer(T& transfer)
  {
    transfer.SetVersion(version);
    transfer.Transfer(name, "m_Name");
    // A negative number leaves the field out of the stored layout altogether, which is different
    // from storing a default: the reader then finds no such field.
    if (maximumSize >= 0)
      transfer.Transfer(maximumSize, "m_MaximumSize");
    if (width >= 0)
    {
      transfer.Transfer(width, "m_Width");
      transfer.Transfer(width, "m_Height");
    }
    transfer.Transfer(flags, "m_Flags");
    if (loadingBehavior >= 0)
      transfer.Transfer(loadingBehavior, "m_LoadingBehavior");
    // Builds default inputs of which only the flags vary, enough for the rules that rewrite flags
    // on reading.
    std::vector<SubstanceInput> inputs(inputFlags.size());
    for (size_t i = 0; i < inputs.size(); ++i)
      inputs[i].flags = inputFlags[i];
    transfer.Transfer(inputs, "m_Inputs");
    transfer.Transfer(prototypeName, "m_PrototypeName");
  }
};

class ProceduralMaterialTransferTest : public ProceduralTest
{
protected:
  // Reads through the safe reader, which matches fields by name against the stored layout, so
  // fields left out keep what the new material had unless a read rule sets them. The struct is
  // taken by value because the shared Transfer method needs a modifiable object.
  ProceduralMaterial& Read(StoredProceduralMaterial stored)
  {
    ProceduralMaterial& material = New<ProceduralMaterial>();
    SafeReadStored(stored, material);
    return material;
  }

  // A material with every stored field away from its default.
  ProceduralMaterial& Filled()
  {
    ProceduralMaterial& material = New<ProceduralMaterial>();
    material.SetName("Brick");
    material.SetSize(11, 10);
    material.SetAnimationUpdateRate(100);
    material.SetSubstancePackage(PPtr<SubstanceArchive>::FromInstanceID(1234));
    material.GetTextures() = {PPtr<ProceduralTexture>::FromInstanceID(21), PPtr<ProceduralTexture>::FromInstanceID(22)};
    SubstanceMaterialData& data = material.GetSubstanceData();
    data.m_PrototypeName = "brick_wall";
    // Holds no stale-cache bit, since a write clears that one and the flags compared afterwards
    // would differ.
    data.m_Flags = kSubstanceReadable | kSubstanceConstantSizeAndSeed;
    data.m_LoadingBehavior = 4;
    data.m_Hash.u64[0] = 0x0123456789abcdefULL;
    data.m_Hash.u64[1] = 42;
    SubstanceInput input;
    input.name = "$outputsize";
    input.label = "Size";
    input.group = "Base";
    input.visibleIf = "true";
    input.type = kSubstanceInputTypeEnum;
    input.value.scalar[0] = 9;
    input.value.scalar[3] = -1.5f;
    input.value.texture = PPtr<Texture2D>::FromInstanceID(77);
    input.internalType = 8;
    input.internalIndex = 3;
    input.internalIdentifier = 0xdeadbeef;
    input.componentLabels = {"X", "Y"};
    input.minimum = 0;
    input.maximum = 12;
    input.step = 0.25f;
    input.enumValues = {{512, "Small"}, {1024, "Large"}};
    // The must-push bit has to be here: a read sets it on every input, so without it the bytes
    // written after a read would differ from the first ones.
    input.flags = kSubstanceInputMustPush | kSubstanceInputClamp;
    // 3000000000 is above 2147483647, the largest signed 32-bit number, so a UID treated as signed
    // would show up.
    input.alteredTexturesUID = {7, 3000000000u};
    // The second, default input shows that elements are kept apart, and its unset texture serves
    // the remap test as a null reference.
    data.m_Inputs = {input, SubstanceInput()};
    return material;
  }
};

TEST_F(ProceduralMaterialTransferTest, TheStoredFieldsFollowTheMaterialsInOrder)
{
  ProceduralMaterial& material = Filled();
  TypeTree tree;
  material.BuildTypeTree(tree, 0);
  std::vector<std::string> topLevel;
  // Keeps the direct children: a line indented by exactly two spaces, cut at the next space. In a
  // line starting "  m_Width ", the space is found at 9, so 9 - 2 = 7 characters, "m_Width", are
  // taken. Deeper fields have a space at position 2 and are skipped.
  for (const std::string& line : DescribeTypeTree(tree))
    if (line.rfind("  ", 0) == 0 && line[2] != ' ')
      topLevel.push_back(line.substr(2, line.find(' ', 2) - 2));
  // The fields of the base material come first and are not checked here, so the comparison starts
  // at the first procedural one.
  const auto first = std::find(topLevel.begin(), topLevel.end(), "m_Width");
  ASSERT_NE(first, topLevel.end());
  EXPECT_EQ(std::vector<std::string>(first, topLevel.end()),
            (std::vector<std::string>{"m_Width", "m_Height", "m_GenerateMipmaps", "m_Textures", "m_Flags",
                                      "m_LoadingBehavior", "m_SubstancePackage", "m_Inputs", "m_PrototypeName",
                                      "m_AnimationUpdateRate", "m_Hash"}));
  EXPECT_EQ(FindRunningField(material, "m_Textures.Array.data").type, "PPtr<ProceduralTexture>");
  EXPECT_EQ(FindRunningField(material, "m_SubstancePackage").type, "PPtr<SubstanceArchive>");
  EXPECT_EQ(FindRunningField(material, "m_Inputs.Array.data.value.texture").type, "PPtr<Texture2D>");
  EXPECT_EQ(FindRunningField(material, "m_Inputs.Array.data.alteredTexturesUID").type, "set");
  EXPECT_EQ(FindRunningField(material, "m_Inputs.Array.data.enumValues.Array.data.text").type, "string");
  EXPECT_EQ(FindRunningField(material, "m_Hash.bytes[15]").type, "UInt8");
}

// Writes one filled material in both byte orders, reads it back through the native, swapped and
// safe readers, and writes each copy again in native order, so that one byte string serves as the
// reference for all three.
TEST_F(ProceduralMaterialTransferTest, WriteReadWriteGivesTheSameBytesInEveryReader)
{
  ProceduralMaterial& material = Filled();
  const std::vector<UInt8> native = WriteStream(material);
  const std::vector<UInt8> swapped = WriteStream<ProceduralMaterial, true>(material);
  // Shows that swapping really took place; otherwise the swapped read would just repeat the native
  // one.
  EXPECT_NE(native, swapped);

  ProceduralMaterial& fromNative = New<ProceduralMaterial>();
  // The returned count equals the stream's size, so the read neither stopped early nor left bytes
  // over.
  EXPECT_EQ(ReadStream(native, fromNative), native.size());
  EXPECT_EQ(WriteStream(fromNative), native);
  ProceduralMaterial& fromSwapped = New<ProceduralMaterial>();
  EXPECT_EQ(ReadStream<true>(swapped, fromSwapped), swapped.size());
  EXPECT_EQ(WriteStream(fromSwapped), native);
  TypeTree tree;
  // The tree describes the layout of the native bytes, which the safe reader needs in order to
  // find the fields in them.
  material.BuildTypeTree(tree, 0);
  ProceduralMaterial& fromSafe = New<ProceduralMaterial>();
  SafeReadObject(tree, native, fromSafe);
  EXPECT_EQ(WriteStream(fromSafe), native);

  // Equal bytes alone would not reveal a field that is dropped both on writing and on reading, so
  // the values are checked as well.
  for (ProceduralMaterial* read : {&fromNative, &fromSwapped, &fromSafe})
  {
    const SubstanceMaterialData& data = read->GetSubstanceData();
    EXPECT_EQ(data.m_PrototypeName, "brick_wall");
    EXPECT_EQ(data.m_Flags, uint32_t(kSubstanceReadable | kSubstanceConstantSizeAndSeed));
    EXPECT_EQ(data.m_LoadingBehavior, 4);
    EXPECT_EQ(data.m_Hash, material.GetSubstanceData().m_Hash);
    EXPECT_EQ(read->GetWidth(), 11);
    EXPECT_EQ(read->GetHeight(), 10);
    EXPECT_EQ(read->GetAnimationUpdateRate(), 100);
    EXPECT_EQ(read->GetSubstancePackage().GetInstanceID(), 1234);
    EXPECT_EQ(read->GetTextures().size(), 2u);
    ASSERT_EQ(data.m_Inputs.size(), 2u);
    const SubstanceInput& input = data.m_Inputs[0];
    EXPECT_EQ(input.name, "$outputsize");
    EXPECT_EQ(input.visibleIf, "true");
    EXPECT_EQ(input.value.scalar[3], -1.5f);
    EXPECT_EQ(input.value.texture.GetInstanceID(), 77);
    EXPECT_EQ(input.internalIdentifier, 0xdeadbeefu);
    EXPECT_EQ(input.componentLabels, (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(input.enumValues[1].text, "Large");
    EXPECT_EQ(input.alteredTexturesUID, (std::set<uint32_t>{7, 3000000000u}));
  }
}

TEST_F(ProceduralMaterialTransferTest, ReadsTakeTheLoadingBehaviourFromTheOldFlagUnlessOneIsStored)
{
  struct Case
  {
    UInt32 flags;
    int stored; // -1: not stored
    // With nothing stored, the low flag bit decides: 0x20001 gives 1 and 0x20000 gives 0. A stored
    // behaviour wins over the bit either way, including a stored 0 in the last case. The flags
    // must read 0 afterwards, so both of these bits are dropped once used.
    int behaviour;
  } cases[] = {{0x20001, -1, 1}, {0x20000, -1, 0}, {0x20001, 4, 4}, {0x1, 0, 0}};
  for (const Case& c : cases)
  {
    StoredProceduralMaterial stored;
    stored.flags = c.flags;
    stored.loadingBehavior = c.stored;
    ProceduralMaterial& material = Read(stored);
    EXPECT_EQ(material.GetLoadingBehavior(), c.behaviour) << std::hex << c.flags << " " << c.stored;
    EXPECT_EQ(material.GetSubstanceFlags(), 0u);
  }
  // A stream read always takes the stored behaviour.
  ProceduralMaterial& written = Filled();
  // The old flag is set beside a stored 2 to show that the flag has no say here, and that this
  // reader drops it too.
  written.GetSubstanceData().m_Flags = kSubstanceOldLoadingBehavior;
  written.GetSubstanceData().m_LoadingBehavior = 2;
  ProceduralMaterial& read = New<ProceduralMaterial>();
  ReadStream(WriteStream(written), read);
  EXPECT_EQ(read.GetLoadingBehavior(), 2);
  EXPECT_EQ(read.GetSubstanceFlags(), 0u);
}

TEST_F(ProceduralMaterialTransferTest, OlderLayoutsTakeOneSizeForBothEdges)
{
  StoredProceduralMaterial version2;
  version2.version = 2;
  version2.maximumSize = 10;
  ProceduralMaterial& old = Read(version2);
  EXPECT_EQ(old.GetWidth(), 10);
  EXPECT_EQ(old.GetHeight(), 10);
  // The stored struct has no mipmap field, so this value cannot come from the file.
  EXPECT_TRUE(old.GetGenerateMipmaps());

  StoredProceduralMaterial version3;
  version3.version = 3;
  version3.maximumSize = 10; // not read from version 3 on
  ProceduralMaterial& newer = Read(version3);
  // The file holds a 10 that version 3 ignores and has no width or height, so 9 is the size a
  // material has when none is read.
  EXPECT_EQ(newer.GetWidth(), 9);
  EXPECT_EQ(newer.GetHeight(), 9);
}

TEST_F(ProceduralMaterialTransferTest, AnUnnamedPrototypeTakesTheObjectsName)
{
  ProceduralMaterial& read = Read(StoredProceduralMaterial());
  EXPECT_EQ(read.GetPrototypeName(), "Rock");
  StoredProceduralMaterial named;
  named.prototypeName = "cobble";
  EXPECT_EQ(Read(named).GetPrototypeName(), "cobble");
  // Any transfer applies the rule, a write too.
  ProceduralMaterial& material = New<ProceduralMaterial>();
  material.SetName("Sand");
  // Written for its side effect: the transfer fills in the prototype name on the material itself,
  // so even saving changes the object.
  WriteStream(material);
  EXPECT_EQ(material.GetPrototypeName(), "Sand");
}

TEST_F(ProceduralMaterialTransferTest, EveryInputReadsBackToBePushedAndNotAsAHint)
{
  StoredProceduralMaterial stored;
  stored.inputFlags = {0, kSubstanceInputPushAsHint | kSubstanceInputClamp, 0xFFFFFFFF};
  ProceduralMaterial& material = Read(stored);
  std::vector<uint32_t> flags;
  for (const SubstanceInput& input : material.GetInputs())
    flags.push_back(input.flags);
  // A read sets 0x8 (must push) and clears 0x4 (push as hint), leaving the other bits alone. So 0
  // becomes 0x8; hint and clamp, 0x14, become 0x18; and 0xFFFFFFFF becomes 0xFFFFFFFB.
  EXPECT_EQ(flags, (std::vector<uint32_t>{0x8, 0x18, 0xFFFFFFFB}));
}

// The order matters: the bit reaches the stream first and is cleared on the object afterwards, so
// a second write of the same material would no longer store it.
TEST_F(ProceduralMaterialTransferTest, AWriteStoresTheCacheStaleBitAndThenClearsIt)
{
  ProceduralMaterial& material = New<ProceduralMaterial>();
  material.GetSubstanceData().m_Flags = kSubstanceCacheStale | kSubstanceKeepLinkedBinary;
  const std::vector<UInt8> bytes = WriteStream(material);
  const UInt8 stored[] = {0x80, 0x00, 0x02, 0x00}; // 0x20080, little-endian
  // Looks for the four bytes anywhere in the stream, so the check does not depend on the size of
  // the fields stored before the flags.
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(stored), std::end(stored)), bytes.end());
  EXPECT_EQ(material.GetSubstanceFlags(), uint32_t(kSubstanceKeepLinkedBinary));
  // The remap kind clears it as well.
  material.GetSubstanceData().m_Flags |= kSubstanceCacheStale;
  PPtrRemapTransfer remap(0, false);
  material.TransferRemapPPtrs(remap);
  EXPECT_EQ(material.GetSubstanceFlags(), uint32_t(kSubstanceKeepLinkedBinary));
}

TEST_F(ProceduralMaterialTransferTest, TheRemapVisitsTexturesPackageAndTextureInputs)
{
  ProceduralMaterial& material = Filled();
  struct Shift : GenerateIDFunctor
  {
    // Keeps 0 as 0, so that null references stay null, and moves other IDs by 1000 to make each
    // visited reference visible: 1234 becomes 2234, 22 becomes 1022 and 77 becomes 1077.
    SInt32 GenerateInstanceID(SInt32 id, UInt32) override { return id == 0 ? 0 : id + 1000; }
  } shift;
  PPtrRemapTransfer remap(0, true);
  remap.SetGenerateIDFunctor(&shift);
  material.TransferRemapPPtrs(remap);
  EXPECT_EQ(material.GetSubstancePackage().GetInstanceID(), 2234);
  EXPECT_EQ(material.GetTextures()[1].GetInstanceID(), 1022);
  EXPECT_EQ(material.GetInputs()[0].value.texture.GetInstanceID(), 1077);
  // The second input has no texture, so its ID must still be 0 and not 1000.
  EXPECT_EQ(material.GetInputs()[1].value.texture.GetInstanceID(), 0);
}
} // namespace
