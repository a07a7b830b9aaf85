#pragma once
// The safe-read fixtures that the build writes (SafeReadFixtureGenerator):
// the first layout's objects, each with the type tree it was stored with.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Serialize/BoundedByteReader.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"

// One stored object: the type tree it was written with and its data.
struct StoredObject
{
    std::string className;
    std::shared_ptr<TypeTree> tree = std::make_shared<TypeTree>();
    std::vector<UInt8> data;
};

// One length-prefixed block of the fixture file.
inline bool ReadSafeReadFixtureBlock(const std::vector<UInt8>& file, size_t& position, std::vector<UInt8>& block)
{
    UInt32 length = 0;
    if (position + 4 > file.size())
        return false;
    std::memcpy(&length, file.data() + position, 4);
    position += 4;
    if (position + length > file.size())
        return false;
    block.assign(file.begin() + position, file.begin() + position + length);
    position += length;
    return true;
}

// The first layout's objects, as the build wrote them.
inline const StoredObject& V1Fixture(const std::string& className)
{
    static const std::map<std::string, StoredObject> fixtures = [] {
        std::map<std::string, StoredObject> loaded;
        std::ifstream in(BuildTreePath(KYVEX_SAFE_READ_FIXTURES), std::ios::binary);
        const std::vector<UInt8> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t position = 0;
        std::vector<UInt8> name, blob;
        StoredObject object;
        while (ReadSafeReadFixtureBlock(file, position, name) && ReadSafeReadFixtureBlock(file, position, blob) &&
               ReadSafeReadFixtureBlock(file, position, object.data))
        {
            object.className.assign(name.begin(), name.end());
            object.tree = std::make_shared<TypeTree>();
            BoundedByteReader reader(blob.data(), blob.size(), false);
            EXPECT_TRUE(object.tree->ReadBlob(reader));
            loaded[object.className] = object;
        }
        return loaded;
    }();
    auto found = fixtures.find(className);
    EXPECT_NE(found, fixtures.end()) << className;
    static const StoredObject none;
    return found != fixtures.end() ? found->second : none;
}

