#pragma once
// Texture fixtures written by the data builder: serialized files holding a
// texture object (written through the engine's own transfer) or a stored
// record laid out as a texture of a given version, whose fields a test sets
// to make the damaged twin of a good file. ReadFixture reads the file's one
// object into a texture the way the loader does.
#include <string>
#include <vector>

#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Shaders/Textures/GLTextureSettings.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

constexpr SInt64 kFixtureLocalID = 7;

// A Texture2D (or Cubemap) as stored: version 2, or version 1 with the
// m_MipMap switch in place of m_MipCount.
struct StoredTexture2D
{
  int version = 2;
  std::string name = "Fixture";
  int width = 4, height = 4, completeImageSize = 64, format = 4, mipCount = 1;
  bool mipMap = false; // version 1
  bool readable = true, readAllowed = true;
  int imageCount = 1, dimension = 2;
  GLTextureSettings settings;
  int usage = 0, colorSpace = 0;
  std::vector<UInt8> bytes = std::vector<UInt8>(64, 0x11);
  int sourceTextureCount = -1; // a Cubemap's m_SourceTextures (-1: none stored)

  static const char* GetTypeString() { return "Texture2D"; }
  template<class T>
  void Transfer(T& transfer)
  {
    transfer.SetVersion(version);
    transfer.Transfer(name, "m_Name", 0x1);
    transfer.Transfer(width, "m_Width", 0x10);
    transfer.Transfer(height, "m_Height", 0x10);
    transfer.Transfer(completeImageSize, "m_CompleteImageSize", 0x10);
    transfer.Transfer(format, "m_TextureFormat", 0x1);
    if (version <= 1)
      transfer.Transfer(mipMap, "m_MipMap");
    else
      transfer.Transfer(mipCount, "m_MipCount", 0x10);
    transfer.Transfer(readable, "m_IsReadable");
    transfer.Transfer(readAllowed, "m_ReadAllowed", 0x10);
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", 0x10);
    transfer.Transfer(dimension, "m_TextureDimension", 0x1);
    transfer.Transfer(settings, "m_TextureSettings");
    transfer.Transfer(usage, "m_LightmapFormat");
    transfer.Transfer(colorSpace, "m_ColorSpace");
    SInt32 count = SInt32(bytes.size());
    transfer.TransferTypeless(&count, "image data", 0x1);
    transfer.TransferTypelessData(count, bytes.data());
    if (sourceTextureCount >= 0)
    {
      std::vector<PPtr<Texture2D>> sources(sourceTextureCount);
      transfer.Transfer(sources, "m_SourceTextures");
      transfer.Align();
    }
  }
};

// A Texture3D as stored (version 2).
struct StoredTexture3D
{
  std::string name = "Volume";
  int width = 2, height = 2, depth = 2, format = 4, mipCount = 1;
  UInt32 dataSize = 32;
  GLTextureSettings settings;
  std::vector<UInt8> bytes = std::vector<UInt8>(32, 0x22);

  static const char* GetTypeString() { return "Texture3D"; }
  template<class T>
  void Transfer(T& transfer)
  {
    transfer.SetVersion(2);
    transfer.Transfer(name, "m_Name", 0x1);
    transfer.Transfer(width, "m_Width", 0x10);
    transfer.Transfer(height, "m_Height", 0x10);
    transfer.Transfer(depth, "m_Depth", 0x10);
    transfer.Transfer(format, "m_Format");
    transfer.Transfer(mipCount, "m_MipCount", 0x10);
    transfer.Align();
    transfer.Transfer(dataSize, "m_DataSize", 0x10);
    transfer.Transfer(settings, "m_TextureSettings");
    SInt32 count = SInt32(bytes.size());
    transfer.TransferTypeless(&count, "image data", 0x1);
    transfer.TransferTypelessData(count, bytes.data());
  }
};

inline SerializedFileWriteOptions FixtureOptions(bool bigEndian)
{
  SerializedFileWriteOptions options;
  options.bigEndian = bigEndian;
  return options;
}

template<class Record>
std::vector<UInt8> WriteRecordFixture(Record& record, int classID, const char* className, bool bigEndian = false)
{
  SerializedFileWriter writer(FixtureOptions(bigEndian));
  writer.AddValue(kFixtureLocalID, UInt16(classID), className, record);
  return writer.Write();
}

inline std::vector<UInt8> WriteObjectFixture(Object& object, bool bigEndian = false)
{
  SerializedFileWriter writer(FixtureOptions(bigEndian));
  ObjectTransferTarget target(object);
  writer.AddObject(kFixtureLocalID, UInt16(object.GetClassID()), target);
  return writer.Write();
}

// Reads the fixture's object (or the file's object of another local ID)
// into `object`; false when the file does not open.
inline bool ReadFixture(const std::vector<UInt8>& bytes, Object& object, SInt64 localIdentifier = kFixtureLocalID)
{
  SerializedFile* file = new SerializedFile();
  if (file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0) != kSerializedFileOpened)
  {
    file->Release();
    return false;
  }
  ObjectTransferTarget target(object);
  const TypeTree* stored = nullptr;
  bool safeRead = true;
  file->ReadObjectData(localIdentifier, 0, true, &stored, &safeRead, target);
  file->Release();
  return true;
}
