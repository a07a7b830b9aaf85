// The package asset: its stored bytes in both byte orders and through the
// safe reader, the linked binaries it keeps per prototype, and the package
// data outliving the asset while a material holds it.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Procedural/Tests/ProceduralTestSupport.h"
#include "Runtime/Shaders/Textures/Tests/TextureFixtures.h"

namespace
{
// An archive stored with its name only.
struct NameOnly
{
  std::string name = "Old";
  // The type name matches the real archive's, so the stored tree passes for an archive that lacks
  // the package field.
  static const char* GetTypeString() { return "SubstanceArchive"; }
  template<class T>
  void Transfer(T& transfer) { transfer.Transfer(name, "m_Name"); }
};

const std::vector<uint8_t> kPackage = {'K', 'P', 'K', 'G', 1, 2, 3};

class SubstanceArchiveTest : public ProceduralTest
{
protected:
  SubstanceArchive& NewArchive()
  {
    SubstanceArchive& archive = New<SubstanceArchive>();
    archive.SetName("Bricks");
    // The bytes go straight into the shared package data object that the archive holds, not into
    // the archive itself.
    archive.GetPackageData()->packageData = kPackage;
    return archive;
  }
};

TEST_F(SubstanceArchiveTest, ThePackageBytesRoundTripInEveryReader)
{
  SubstanceArchive& archive = NewArchive();
  for (bool bigEndian : {false, true})
  {
    const std::vector<UInt8> file = WriteObjectFixture(archive, bigEndian);
    SubstanceArchive& read = New<SubstanceArchive>();
    ASSERT_TRUE(ReadFixture(file, read));
    read.AwakeAfterLoad(0);
    EXPECT_EQ(read.GetPackageData()->packageData, kPackage) << bigEndian;
    EXPECT_STREQ(read.GetName(), "Bricks");
    // The package data carries the ID of the archive that was read, not that of the archive that
    // was written.
    EXPECT_EQ(read.GetPackageData()->archiveInstanceID, read.GetInstanceID());
    // Writing the object just read must give the same file byte for byte, which also covers stored
    // fields that are not compared one by one.
    EXPECT_EQ(WriteObjectFixture(read, bigEndian), file);
  }
  EXPECT_EQ(FindRunningField(archive, "m_PackageData.Array.data").type, "UInt8");
  // Stored without the field, the bytes stay as they were.
  NameOnly stored;
  // This archive already has a name and a package. Reading replaces the name, which is stored, and
  // must not empty the package, which is not.
  SubstanceArchive& kept = NewArchive();
  const TypeTree tree = StoredTypeTree(stored, "SubstanceArchive");
  SafeReadObject(tree, WriteStream(stored), kept);
  EXPECT_STREQ(kept.GetName(), "Old");
  EXPECT_EQ(kept.GetPackageData()->packageData, kPackage);
}

TEST_F(SubstanceArchiveTest, ALinkedBinaryIsKeptOncePerPrototype)
{
  SubstanceArchiveData& data = *NewArchive().GetPackageData();
  const uint8_t first[] = {1, 2, 3, 4, 5}, second[] = {9, 9};
  EXPECT_FALSE(SubstanceArchive::HasLinkedData(data, "wall"));
  ASSERT_TRUE(SubstanceArchive::SaveLinkedData(data, "wall", first, sizeof(first)));
  EXPECT_TRUE(log->messages.empty());
  // A second save under the same name returns false and logs a warning. The bytes differ from the
  // first in length and value, so an overwrite would show in the comparison below.
  EXPECT_FALSE(SubstanceArchive::SaveLinkedData(data, "wall", second, sizeof(second)));
  EXPECT_EQ(log->messages, (std::vector<std::string>{"Trying to save linked substance data to a package that "
                                                     "already has it"}));
  EXPECT_EQ(log->modes, (std::vector<int>{kObjectLogScriptWarning}));
  const uint8_t* kept = SubstanceArchive::GetLinkedData(data, "wall");
  ASSERT_NE(kept, nullptr);
  // The kept copy starts on a 32-byte boundary, which the plain byte array passed in does not
  // promise.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(kept) % 32, 0u);
  EXPECT_EQ(std::memcmp(kept, first, sizeof(first)), 0);
  EXPECT_EQ(SubstanceArchive::GetLinkedData(data, "floor"), nullptr);
  // The refusal is per prototype name: the same bytes turned down for "wall" are accepted for
  // "floor".
  EXPECT_TRUE(SubstanceArchive::SaveLinkedData(data, "floor", second, sizeof(second)));
}

TEST_F(SubstanceArchiveTest, AMaterialKeepsThePackageAliveAfterTheArchiveIsDestroyed)
{
  SubstanceArchive& archive = NewArchive();
  const uint8_t binary[] = {7, 7, 7};
  ASSERT_TRUE(SubstanceArchive::SaveLinkedData(*archive.GetPackageData(), "wall", binary, sizeof(binary)));
  ProceduralMaterial& material = New<ProceduralMaterial>();
  material.GetSubstanceData().SetPackageData(archive.GetPackageData());
  // One reference belongs to the archive and one to the material.
  EXPECT_EQ(archive.GetPackageData()->GetRefCount(), 2);
  Destroy(archive);
  // Destroying the archive gives up its reference only. The material's pointer stays valid with a
  // count of one, and both the package bytes and the linked binary are still reachable through it.
  const SubstanceArchiveData* data = material.GetSubstanceData().packageData;
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetRefCount(), 1);
  EXPECT_EQ(data->packageData, kPackage);
  EXPECT_EQ(SubstanceArchive::GetLinkedData(*data, "wall")[2], 7);
}
} // namespace
