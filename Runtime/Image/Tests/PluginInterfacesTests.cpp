// The plug-in interface table: lookups, first registration wins, and both
// identifier words take part in the key.
#include <gtest/gtest.h>

#include "Runtime/Image/PluginInterfaces.h"

TEST(PluginInterfaces, RegistryKeepsTheFirstRegistrationPerIdentifier)
{
    PluginInterfaces* table = GetPluginInterfaces();
    ASSERT_NE(table->GetInterface, nullptr);
    int first = 0, second = 0, other = 0;
    const PluginInterfaceGUID id = {0x1234ABCDULL, 0xFEDCBA9876543210ULL};
    const PluginInterfaceGUID sameFirstWord = {0x1234ABCDULL, 0x1ULL};

    EXPECT_EQ(table->GetInterface(id), nullptr);
    table->RegisterInterface(id, &first);
    table->RegisterInterface(id, &second);
    EXPECT_EQ(table->GetInterface(id), &first);

    EXPECT_EQ(table->GetInterface(sameFirstWord), nullptr);
    table->RegisterInterface(sameFirstWord, &other);
    EXPECT_EQ(table->GetInterface(sameFirstWord), &other);
    EXPECT_EQ(table->GetInterface(id), &first);
}
