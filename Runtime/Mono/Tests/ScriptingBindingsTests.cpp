/*
 * Binds native functions to script method names, then calls them from scripts and checks what
 * arrives on each side. RegisterTestBindings fills the name table and has to run before the tests
 * that call or look up those names. A test reaches a function by running a script method, which
 * returns a boxed value or a string, or by comparing the pointer a lookup gives. The tests cover
 * name resolution, argument and result passing, and native exceptions turning into script ones.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"

namespace
{
// Shared by the raising binding and its test, which sets it to zero before each case.
int g_GuardsDestroyed = 0;

// Counts its destruction, to show that a raising binding's frames unwind.
struct UnwindGuard
{
    ~UnwindGuard() { ++g_GuardsDestroyed; }
};

// Reached through the cached pointer of a script wrapper; the id tells which object the unwrap
// found.
struct NativeProbe
{
    int id;
};

int NativeCalls_BareName(int x) { return 2 * x; }
// Adds the length in UTF-8 bytes, not characters.
int NativeCalls_FullSignature(int x, ICallString text) { return x + static_cast<int>(text.ToUTF8().size()); }
int NativeCalls_Trivial(int x) { return x + 1; }
// This and the next function differ only in their result, so a caller can tell which one is bound.
int NativeCalls_ReplacedFirst() { return 1; }
int NativeCalls_ReplacedSecond() { return 2; }

// Fails in the way `kind` picks. The guard and the heap string are built before the switch, so
// both are alive when an exception leaves and must be destroyed on its way out. A kind without a
// case returns normally.
void NativeCalls_RaiseWithGuard(int kind)
{
    UnwindGuard guard;
    std::string owned = "a string that owns heap memory, freed while unwinding";
    switch (kind)
    {
    case 0: ScriptingRaiseKyvexException("rule %d broken", 7);
    case 1: ScriptingRaiseArgumentException("Index out of bounds.");
    case 2: ScriptingRaiseOutOfRangeException("index %d", -1);
    case 3: ScriptingRaiseNullException("missing %s", "thing");
    case 4: ScriptingRaiseSecurityException("denied");
    // An ordinary C++ exception, not a scripting one; the test expects scripts to see it as an
    // ExecutionEngineException with the same text.
    case 5: ScriptingRaiseException("System", "InvalidOperationException", "%s", "custom");
    case 6: throw std::runtime_error("native failure");
    case 7: ScriptingNullCheckArgument(ScriptingObjectPtr(nullptr));
    default: break;
    }
}

// The unwrap raises for a null receiver or one without a native object, so `id` is read only from
// a live probe.
int NativeCalls_ReceiverID(ScriptingObjectPtr receiver)
{
    return ScriptingGetNativeReceiver<NativeProbe>(receiver).id;
}

void NativeCalls_LogFromNative()
{
    LogMessage("native log", 0, "Native.cpp", 7, kLogModeError, 0);
}

// Filled through a pointer on behalf of a script, so its fields must match the script's vector in
// order and size.
struct Vector3f
{
    float x, y, z;
};

// Writes into the caller's value instead of returning it. The sum of 1, 2 and 4 is 7, and losing
// any component would change it.
void TransformLike_INTERNAL_get_position(Vector3f* value) { *value = {1.0f, 2.0f, 4.0f}; }
// Booleans cross as one byte, and the result is exactly 0 or 1.
uint8_t TransformLike_Internal_Negate(uint8_t value) { return value ? 0 : 1; }

ScriptingStringPtr NativeCalls_EchoString(ICallString text) { return ScriptingStringNew(text.ToUTF8().c_str()); }
uint8_t NativeCalls_StringIsNull(ICallString text) { return text.IsNull(); }

// The element size must fit the Int32 class. The length is passed on unchecked, so a negative one
// is left for ScriptingArrayNew to reject.
ScriptingArrayPtr NativeCalls_MakeArray(int length)
{
    return ScriptingArrayNew(ScriptingFindClass("", "System", "Int32"), sizeof(int), length);
}
}

// Has external linkage, unlike the functions it binds, so code outside this source file can call
// it. A name may be registered bare or with its parameter list, and lookup treats the two
// differently.
void RegisterTestBindings()
{
    ScriptingAddInternalCall("KyvexTests.NativeCalls::BareName", SCRIPTING_BINDING(NativeCalls_BareName));
    ScriptingAddInternalCall("KyvexTests.NativeCalls::FullSignature(int,string)", SCRIPTING_BINDING(NativeCalls_FullSignature));
    ScriptingAddInternalCall("KyvexTests.NativeCalls::RaiseWithGuard", SCRIPTING_BINDING(NativeCalls_RaiseWithGuard));
    ScriptingAddInternalCall("KyvexTests.NativeCalls::ReceiverID", SCRIPTING_BINDING(NativeCalls_ReceiverID));
    ScriptingAddInternalCall("KyvexTests.NativeCalls::EchoString", SCRIPTING_BINDING(NativeCalls_EchoString));
    ScriptingAddInternalCall("KyvexTests.NativeCalls::StringIsNull", SCRIPTING_BINDING(NativeCalls_StringIsNull));
    ScriptingAddInternalCall("KyvexTests.NativeCalls::MakeArray", SCRIPTING_BINDING(NativeCalls_MakeArray));
    ScriptingAddInternalCall("KyvexTests.NativeCalls::Trivial", SCRIPTING_BINDING(NativeCalls_Trivial));
    ScriptingAddInternalCall("KyvexTests.TransformLike::INTERNAL_get_position",
                             SCRIPTING_BINDING(TransformLike_INTERNAL_get_position));
    ScriptingAddInternalCall("KyvexTests.TransformLike::Internal_Negate", SCRIPTING_BINDING(TransformLike_Internal_Negate));
    ScriptingAddInternalCall("KyvexTests.NativeCalls::LogFromNative", SCRIPTING_BINDING(NativeCalls_LogFromNative));
    // Registered twice on purpose. The order matters, because the replacement test expects the
    // second function to win.
    ScriptingAddInternalCall("KyvexTests.NativeCalls::Replaced", SCRIPTING_BINDING(NativeCalls_ReplacedFirst));
    ScriptingAddInternalCall("KyvexTests.NativeCalls::Replaced", SCRIPTING_BINDING(NativeCalls_ReplacedSecond));
}

TEST(ScriptingBindings, BareAndFullSignatureRegistrationsResolveFromScripts)
{
    // Numbers are passed by address and strings as object pointers. With 21, doubling gives 42 and
    // adding the three bytes of "abc" gives 24.
    int x = 21;
    EXPECT_EQ(UnboxInt(CallStatic("NativeCalls", "BareName", {&x})), 42);
    EXPECT_EQ(UnboxInt(CallStatic("NativeCalls", "FullSignature", {&x, ScriptingStringNew("abc")})), 24);
}

TEST(ScriptingBindings, ValueTypesByReferenceAndOneByteBooleans)
{
    ScriptingObjectPtr sum = CallStatic("TransformLike", "SumOfPosition");
    // A boxed value starts right after the object header, so the header size is skipped before
    // reading the float.
    EXPECT_EQ(*reinterpret_cast<const float*>(reinterpret_cast<const char*>(sum) + kScriptingObjectHeaderSize), 7.0f);
    for (uint8_t value : {0, 1})
    {
        ScriptingObjectPtr negated = CallStatic("TransformLike", "Negate", {&value});
        EXPECT_EQ(*(reinterpret_cast<const uint8_t*>(negated) + kScriptingObjectHeaderSize), value ? 0 : 1);
    }
    // Only the bare name is registered, so this signature, with & for the by-reference parameter,
    // resolves through the fallback.
    EXPECT_EQ(ScriptingLookupInternalCall("KyvexTests.TransformLike::INTERNAL_get_position(KyvexTests.Vector3&)"),
              SCRIPTING_BINDING(TransformLike_INTERNAL_get_position));
}

TEST(ScriptingBindings, LookupTriesTheFullSignatureThenTheBareName)
{
    const void* bare = ScriptingLookupInternalCall("KyvexTests.NativeCalls::BareName");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(ScriptingLookupInternalCall("KyvexTests.NativeCalls::BareName(int)"), bare);
    EXPECT_NE(ScriptingLookupInternalCall("KyvexTests.NativeCalls::FullSignature(int,string)"), nullptr);
    // The fallback works one way only: a full signature may find a bare name, but a bare name does
    // not find an entry registered with its signature.
    EXPECT_EQ(ScriptingLookupInternalCall("KyvexTests.NativeCalls::FullSignature"), nullptr);
    EXPECT_EQ(ScriptingLookupInternalCall("KyvexTests.NativeCalls::NeverRegistered()"), nullptr);
    EXPECT_EQ(CallStaticForString("NativeCalls", "CatchNeverRegistered"), "System.MissingMethodException");
}

TEST(ScriptingBindings, RegisteringANameAgainKeepsTheSecondFunction)
{
    EXPECT_EQ(UnboxInt(CallStatic("NativeCalls", "Replaced")), 2);
    EXPECT_EQ(ScriptingLookupInternalCall("KyvexTests.NativeCalls::Replaced"), SCRIPTING_BINDING(NativeCalls_ReplacedSecond));
}

TEST(ScriptingBindings, RaisedExceptionsAreCaughtInScriptsAfterNativeFramesUnwind)
{
    struct Case { int kind; const char* caught; };
    // The expected text is the exception's full type name, a colon and the formatted message, so
    // "rule %d broken" with 7 becomes "rule 7 broken". Kind 8 has no case and shows that a call
    // without an exception reports "none".
    const Case cases[] = {
        {0, "KyvexEngine.KyvexException:rule 7 broken"},
        {1, "System.ArgumentException:Index out of bounds."},
        {2, "System.IndexOutOfRangeException:index -1"},
        {3, "System.NullReferenceException:missing thing"},
        {4, "System.Security.SecurityException:denied"},
        {5, "System.InvalidOperationException:custom"},
        {6, "System.ExecutionEngineException:native failure"},
        {7, "System.NullReferenceException:(null)"},
        {8, "none"},
    };
    for (const Case& c : cases)
    {
        g_GuardsDestroyed = 0;
        // A copy is needed because the argument list takes non-const pointers and `c` is const.
        int kind = c.kind;
        EXPECT_EQ(CallStaticForString("NativeCalls", "CatchRaised", {&kind}), c.caught);
        // Exactly one in each case, the normal return included. Zero would mean the native frame
        // was left without running its destructors.
        EXPECT_EQ(g_GuardsDestroyed, 1) << "kind " << c.kind;
    }
}

TEST(ScriptingBindings, ReceiverUnwrapRaisesForNullAndDeadObjects)
{
    NativeProbe probe{77};
    ScriptingObjectPtr wrapper = ScriptingObjectNew(TestClass("Texture"));
    ScriptingObjectSetCachedPtr(wrapper, &probe);
    EXPECT_EQ(CallStaticForString("NativeCalls", "CatchReceiver", {wrapper}), "id 77");
    // The wrapper is still a valid script object but no longer has a native one, which must raise
    // just as a null receiver does.
    ScriptingObjectSetCachedPtr(wrapper, nullptr);
    EXPECT_EQ(CallStaticForString("NativeCalls", "CatchReceiver", {wrapper}), "NullReferenceException:");
    EXPECT_EQ(CallStaticForString("NativeCalls", "CatchReceiver", {nullptr}), "NullReferenceException:");
    // Unlike the receiver unwrap, this one returns null for a dead object and does not raise.
    EXPECT_EQ(ScriptingGetNativeObject<NativeProbe>(wrapper), nullptr);
}

TEST(ScriptingBindings, StringArguments)
{
    // The accented letter takes two bytes in UTF-8, so the text must be converted properly in both
    // directions to come back unchanged.
    EXPECT_EQ(CallStaticForString("NativeCalls", "EchoString", {ScriptingStringNew("h\xC3\xA9llo")}), "h\xC3\xA9llo");
    EXPECT_EQ(CallStaticForString("NativeCalls", "EchoString", {nullptr}), "");  // null reads as empty
    auto isNull = [](ScriptingStringPtr s) {
        ScriptingObjectPtr result = CallStatic("NativeCalls", "StringIsNull", {s});
        return *(reinterpret_cast<const uint8_t*>(result) + kScriptingObjectHeaderSize) != 0;
    };
    EXPECT_TRUE(isNull(nullptr));
    // An empty string reads the same as null through ToUTF8, so IsNull is what tells them apart.
    EXPECT_FALSE(isNull(ScriptingStringNew("")));
}

TEST(ScriptingBindings, ArrayResults)
{
    // Passed by address each time, so changing it between calls changes what the script receives.
    int length = 0;
    EXPECT_EQ(CallStaticForString("NativeCalls", "CatchMakeArray", {&length}), "length 0");
    length = 5;
    EXPECT_EQ(CallStaticForString("NativeCalls", "CatchMakeArray", {&length}), "length 5");
    length = -1;
    EXPECT_EQ(CallStaticForString("NativeCalls", "CatchMakeArray", {&length}),
              "System.OverflowException:Arithmetic operation resulted in an overflow.");
}
