// Avatar bones crossing from scripts to the engine and back
// (AvatarBoneScripts.cs): test-only calls take a record or an array, turn it
// into the engine's records, keep those for the checks here and hand back
// what the engine's records turn into.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/AvatarBonesScripting.h"
#include "Runtime/Animation/Tests/Scripts/ScriptTestClasses.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/Testing/ManagedCaseTables.h"

namespace avatarbonestest
{
// Every crossing overwrites its vector, so these hold the engine's records from the latest call
// only: one entry after a single record, one per element after an array. Tests must read them
// before anything else crosses.
std::vector<HumanBone> gLastHumanBones;
std::vector<SkeletonBone> gLastSkeletonBones;

// One record: turned into the engine's record (kept in `last`) and back into `crossed`.
template <auto From, auto To, auto& last, class Managed>
void CrossOne(const Managed* bone, Managed* crossed)
{
    // The braced list replaces whatever an earlier call left, so last[0] below is this record. The
    // way back starts from the stored engine record, never from *bone, so a value lost in the
    // engine's form cannot reappear in `crossed`.
    last = {From(*bone)};
    To(last[0], *crossed);
}

// The returned array is built from `last` alone; nothing is carried over from the array that came
// in.
template <auto From, auto To, auto& last>
ScriptingArrayPtr CrossArray(ScriptingArrayPtr bones)
{
    last = From(bones);
    return To(last);
}

// These pointers must be constexpr because Binding takes them as template arguments. The vectors
// can be template arguments too, since they are globals with a fixed address.
constexpr auto CrossHumanBone =
    &CrossOne<HumanBoneFromScripting, HumanBoneToScripting, gLastHumanBones, ScriptingHumanBone>;
constexpr auto CrossSkeletonBone =
    &CrossOne<SkeletonBoneFromScripting, SkeletonBoneToScripting, gLastSkeletonBones, ScriptingSkeletonBone>;
constexpr auto CrossHumanBones = &CrossArray<HumanBonesFromScripting, HumanBonesToScripting, gLastHumanBones>;
constexpr auto CrossSkeletonBones =
    &CrossArray<SkeletonBonesFromScripting, SkeletonBonesToScripting, gLastSkeletonBones>;

// The registered form of a hook (SCRIPTING_BINDING for a function pointer constant).
template <auto hook>
const void* Binding()
{
    return reinterpret_cast<const void*>(&ScriptingBindingThunk<hook>::Call);
}

// The names and the 32-bit patterns the script cases give their bones, in
// the same order: bone i is named kNames[i] and its k-th value has the bits
// kPatterns[(i + k) % 7].
const std::vector<std::string> kNames = {"Hips", "H\xC3\xB6" "fte", "\xE8\x84\x8A\xE6\xA4\x8E",
                                         "\xF0\x9F\xA6\xB4 bone", "", "" /* null */, std::string("a\0b", 3)};
// The modulus makes the seven patterns wrap within a record of eleven values and shifts them by
// one from bone to bone. Bone 2's value 6 has kPatterns[(2 + 6) % 7], which is kPatterns[1]. Two
// neighbouring values or bones swapped by mistake therefore show up.
constexpr uint32_t kPatterns[7] = {0x7FC12345u, 0x7F800001u, 0x80000000u, 0xFF800000u,
                                   0x00000001u, 0x3FC00000u, 0xFFC0002Au};

// Copies the bits out so that they are compared as integers. Compared as floats, a NaN would
// differ from itself and the two zeros would be equal. At least count * 4 contiguous bytes must be
// readable at `first`.
std::vector<uint32_t> Words(const void* first, size_t count)
{
    std::vector<uint32_t> words(count);
    std::memcpy(words.data(), first, count * sizeof(uint32_t));
    return words;
}

// `first` is the position of a field's first value within the whole bone. Expected(1, 3, 4) takes
// k = 3 to 6 and gives patterns 4, 5, 6 and 0.
std::vector<uint32_t> Expected(size_t bone, size_t first, size_t count)
{
    std::vector<uint32_t> words;
    for (size_t k = first; k < first + count; ++k)
        words.push_back(kPatterns[(bone + k) % 7]);
    return words;
}

class AvatarBonesScriptingTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterScriptTestClassesOnce();
        // The static's initializer runs once per process, so the hooks are not added again if the
        // suite is set up a second time. The names have to match the methods declared in the
        // managed AvatarBoneHooks class.
        static const bool hooked = [] {
            ScriptingAddInternalCalls("KyvexAnimationTests.AvatarBoneHooks::",
                                      {{"CrossHumanBone", Binding<CrossHumanBone>()},
                                       {"CrossHumanBones", Binding<CrossHumanBones>()},
                                       {"CrossSkeletonBone", Binding<CrossSkeletonBone>()},
                                       {"CrossSkeletonBones", Binding<CrossSkeletonBones>()}});
            return true;
        }();
        (void)hooked;
        FillCommonScriptingClasses(GetCommonScriptingClasses());
    }
};

// The hooks receive pointers to managed records typed as the C++ mirrors, so a field at another
// offset would be read as its neighbour without any error.
TEST_F(AvatarBonesScriptingTest, TheMirrorsLieAsTheManagedRecords)
{
    struct Field
    {
        const char* klass;
        const char* field;
        size_t offset;
    };
    const Field fields[] = {
        {"HumanBone", "m_BoneName", offsetof(ScriptingHumanBone, boneName)},
        {"HumanBone", "m_HumanName", offsetof(ScriptingHumanBone, humanName)},
        {"HumanBone", "limit", offsetof(ScriptingHumanBone, limit)},
        {"SkeletonBone", "name", offsetof(ScriptingSkeletonBone, name)},
        {"SkeletonBone", "position", offsetof(ScriptingSkeletonBone, position)},
        {"SkeletonBone", "rotation", offsetof(ScriptingSkeletonBone, rotation)},
        {"SkeletonBone", "scale", offsetof(ScriptingSkeletonBone, scale)},
        {"SkeletonBone", "transformModified", offsetof(ScriptingSkeletonBone, transformModified)},
    };
    for (const Field& f : fields)
    {
        ScriptingClassPtr klass = ScriptingFindClass("KyvexEngine.dll", "KyvexEngine", f.klass);
        ASSERT_NE(klass, nullptr) << f.klass;
        ScriptingFieldPtr field = ScriptingClassGetFieldFromName(klass, f.field);
        ASSERT_NE(field, nullptr) << f.field;
        // The runtime counts a field's offset from the start of a boxed object. Without the header
        // taken off, the first field would come out at the header's size instead of 0.
        EXPECT_EQ(size_t(ScriptingFieldGetOffset(field) - kScriptingObjectHeaderSize), f.offset) << f.field;
    }
    // Equal offsets do not prove equal sizes, as padding may follow the last field. A different
    // element size would put every array element after the first in the wrong place.
    EXPECT_EQ(size_t(ScriptingClassValueSizeInArray(GetCommonScriptingClasses().humanBone)),
              sizeof(ScriptingHumanBone));
    EXPECT_EQ(size_t(ScriptingClassValueSizeInArray(GetCommonScriptingClasses().skeletonBone)),
              sizeof(ScriptingSkeletonBone));
}

TEST_F(AvatarBonesScriptingTest, RecordsAndArraysComeBackAsTheyWent)
{
    EXPECT_EQ(RunManagedCaseTable("KyvexAnimationTests.dll", "KyvexAnimationTests", "AvatarBoneCases"), "");
}

// The engine's records hold UTF-8 and the scripts' bits, not merely
// something that converts back.
TEST_F(AvatarBonesScriptingTest, TheEngineHoldsUTF8TextsAndTheScriptsBits)
{
    ScriptingClassPtr cases = ScriptingFindClass("KyvexAnimationTests.dll", "KyvexAnimationTests", "AvatarBoneCases");
    ASSERT_NE(cases, nullptr);
    ScriptingExceptionPtr exception = nullptr;
    // CrossTables has to fill both vectors before the checks below. If it threw, they could still
    // hold records of an earlier test, hence the fatal check on the exception.
    ScriptingMethodInvokeRaw(ScriptingFindMethod(cases, "CrossTables", 0, 0), nullptr, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    // Fatal as well, because the loop indexes both vectors up to kNames.size().
    ASSERT_EQ(gLastHumanBones.size(), kNames.size());
    ASSERT_EQ(gLastSkeletonBones.size(), kNames.size());
    for (size_t i = 0; i < kNames.size(); ++i)
    {
        SCOPED_TRACE(i);
        const HumanBone& human = gLastHumanBones[i];
        // The expected texts carry their length, so the name with a zero byte inside must arrive
        // with all three characters. The null name is expected as an empty text.
        EXPECT_EQ(human.boneName, kNames[i]);
        // The human name is the next bone's name, wrapping at the end (bone 6 gets kNames[0]), so
        // the two text fields can be told apart.
        EXPECT_EQ(human.humanName, kNames[(i + 1) % kNames.size()]);
        EXPECT_EQ(Words(&human.limit, 11), Expected(i, 0, 11));
        const SkeletonBone& skeleton = gLastSkeletonBones[i];
        EXPECT_EQ(skeleton.name, kNames[i]);
        // The eleven values are spread over the fields in order: position takes 0 to 2, rotation 3
        // to 6, scale 7 to 9 and transformModified 10. For bone 2, scale starts at pattern (2 + 7)
        // % 7 = 2.
        EXPECT_EQ(Words(&skeleton.position, 3), Expected(i, 0, 3));
        EXPECT_EQ(Words(&skeleton.rotation, 4), Expected(i, 3, 4));
        EXPECT_EQ(Words(&skeleton.scale, 3), Expected(i, 7, 3));
        EXPECT_EQ(Words(&skeleton.transformModified, 1), Expected(i, 10, 1));
    }
}
} // namespace avatarbonestest
