/*
 * Checks calls from native code into managed methods and the handling of what those methods throw.
 * An invocation takes a method and typed arguments, runs it and hands back a result object; an
 * exception goes to the out parameter, to lastException and, unless switched off, to the log.
 * Later tests compare this general way with calls through a native entry made for the method, and
 * expect equal results, traces and log text. The tests share one runtime and one log hook, so a
 * test that sets the hook clears it again.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLog.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"

namespace
{
// Reads the value stored directly behind the header of a boxed object. Nothing checks the type or
// the pointer: T must have the size and layout of the boxed value, and boxed must not be null.
template <typename T>
T Unbox(ScriptingObjectPtr boxed)
{
    return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(boxed) + kScriptingObjectHeaderSize);
}

// The exception of a script method that throws, not logged.
ScriptingExceptionPtr ThrownException()
{
    ScriptingExceptionPtr exception;
    ScriptingInvocation invocation(TestClass("Calls"), "Throw");
    invocation.logException = false;
    invocation.Invoke(&exception);
    return exception;
}

// Mirrors the managed struct that SumMixed takes, field for field. AddStruct gets only an address,
// so the two declarations have to agree by themselves. Two ints and a byte take 9 bytes, padded to
// 12 by the alignment of int.
struct Mixed
{
    int a, b;
    uint8_t c;
};
}

TEST(ScriptingInvocation, TypedArgumentsWithAndWithoutConversion)
{
    // The same calls run with Invoke's second argument off and on, and the results have to be
    // equal. InvokeBool takes no such argument, so its check is merely repeated.
    for (bool convert : {false, true})
    {
        ScriptingExceptionPtr exception;
        ScriptingInvocation add(TestClass("Calls"), "Add");
        add.arguments.AddInt(20);
        add.arguments.AddInt(22);
        EXPECT_EQ(Unbox<int>(add.Invoke(&exception, convert)), 42);

        ScriptingInvocation scale(TestClass("Calls"), "Scale");
        scale.arguments.AddFloat(1.5f);
        scale.arguments.AddFloat(4.0f);
        EXPECT_EQ(Unbox<float>(scale.Invoke(&exception, convert)), 6.0f);

        // Three kinds of argument in one call: the text n, the number 3 and an enum passed as its
        // integer value 1, which shows up in the result as B, giving n3B.
        ScriptingInvocation join(TestClass("Calls"), "Join");
        join.arguments.AddString("n");
        join.arguments.AddInt(3);
        join.arguments.AddEnum(1);
        EXPECT_EQ(ScriptingStringToUTF8(join.Invoke(&exception, convert)), "n3B");

        // The struct stays in scope until the call because AddStruct is given its address. Its
        // fields 1, 2 and 3 add up to the expected 6.
        Mixed mixed{1, 2, 3};
        ScriptingInvocation sum(TestClass("Calls"), "SumMixed");
        sum.arguments.AddStruct(&mixed);
        EXPECT_EQ(Unbox<int>(sum.Invoke(&exception, convert)), 6);

        ScriptingInvocation negate(TestClass("Calls"), "Not");
        negate.arguments.AddBoolean(false);
        EXPECT_TRUE(negate.InvokeBool(&exception));
        EXPECT_EQ(exception, nullptr);
    }
}

TEST(ScriptingInvocation, NullStructIsPassedAsAZeroedValue)
{
    for (bool convert : {false, true})
    {
        ScriptingExceptionPtr exception;
        ScriptingInvocation sum(TestClass("Calls"), "SumMixed");
        sum.arguments.AddStruct(nullptr);
        // A null address stands for a value with its fields at zero, so the sum is 0 + 0 + 0 and
        // no exception is raised. The result is asserted before unboxing, because Unbox would read
        // through a null pointer.
        ScriptingObjectPtr result = sum.Invoke(&exception, convert);
        EXPECT_EQ(exception, nullptr) << convert;
        ASSERT_NE(result, nullptr) << convert;
        EXPECT_EQ(Unbox<int>(result), 0) << convert;
    }
}

TEST(ScriptingInvocation, InstanceMethodsAndObjectArguments)
{
    // Allocating and constructing are two calls; the constructor has to run here, before an
    // instance method uses the object.
    ScriptingObjectPtr calls = ScriptingObjectNew(TestClass("Calls"));
    ScriptingObjectInvokeDefaultConstructor(calls);
    ScriptingInvocation instance(calls, "Instance");
    instance.arguments.AddInt(1);
    ScriptingExceptionPtr exception;
    EXPECT_EQ(Unbox<int>(instance.Invoke(&exception)), 6);

    // References go through as they are: Echo hands back the same object, compared by pointer. A
    // null array is accepted as an argument too, and Length answers it with -1.
    ScriptingInvocation echo(TestClass("Calls"), "Echo");
    echo.arguments.AddObject(calls);
    EXPECT_EQ(echo.Invoke(&exception), calls);

    ScriptingInvocation length(TestClass("Calls"), "Length");
    length.arguments.AddArray(nullptr);
    EXPECT_EQ(Unbox<int>(length.Invoke(&exception)), -1);
}

TEST(ScriptingInvocation, ExceptionIsLoggedOnceWithContextAndReturnsNull)
{
    LogCapture log;
    // With the log flag left at its default, one throw shows up in three places: the out
    // parameter, lastException and a single log entry that carries the context ID.
    ScriptingInvocationNoArgs invocation(ScriptingFindMethod(TestClass("Calls"), "Throw", 0, 0));
    invocation.contextInstanceID = -1234;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(invocation.Invoke(&exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(invocation.lastException, exception);
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mode, kScriptingLogException);
    EXPECT_EQ(entries[0].instanceID, -1234);
    // rfind with start 0 can match only at position 0, so this is a starts-with test that leaves
    // the rest of the text, such as the stack trace, open.
    EXPECT_EQ(entries[0].text.rfind("InvalidOperationException: boom", 0), 0u);
    EXPECT_NE(entries[0].text.find("KyvexTests.Calls"), std::string::npos);  // the script stack trace

    // The engine goes on: the next call runs.
    ScriptingInvocationNoArgs next(ScriptingFindMethod(TestClass("Calls"), "NoArguments", 0, 0));
    // A method without a result gives null as well, so null alone does not mean failure;
    // lastException tells this success from the throw above.
    EXPECT_EQ(InvokeDiscardingException(next), nullptr);
    EXPECT_EQ(next.lastException, nullptr);
}

TEST(ScriptingInvocation, ClearedLogFlagOnlyReturnsAndStores)
{
    LogCapture log;
    ScriptingInvocation invocation(TestClass("Calls"), "Throw");
    // Clearing the flag silences just the log. The helper has no out parameter, so lastException
    // is where the caller can still learn of the throw.
    invocation.logException = false;
    EXPECT_EQ(InvokeDiscardingException(invocation), nullptr);
    EXPECT_NE(invocation.lastException, nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(ScriptingInvocation, ArgumentsMatchAndLimit)
{
    // One argument against no parameters is a mismatch, and the guarded call gives null. Limiting
    // cuts the list to the method's parameter count, here from 1 to 0, after which the same
    // invocation matches.
    ScriptingInvocation noParameters(TestClass("Calls"), "NoArguments");
    noParameters.arguments.AddInt(1);
    EXPECT_FALSE(noParameters.ArgumentsMatch());
    EXPECT_EQ(InvokeIfArgumentsMatch(noParameters), nullptr);

    noParameters.arguments.LimitToMethodParameterCount(noParameters.method);
    EXPECT_EQ(noParameters.arguments.Count(), 0);
    EXPECT_TRUE(noParameters.ArgumentsMatch());

    ScriptingInvocationNoArgs plain(noParameters.method);
    EXPECT_TRUE(plain.ArgumentsMatch());
}

TEST(ScriptingInvocation, InvokeBoolIsFalseForFalseAndForThrowing)
{
    // False has two meanings for InvokeBool: the method returned false, or it threw. A caller that
    // must tell them apart has to look at the exception, which is null in the first case and set
    // in the second.
    ScriptingExceptionPtr exception;
    ScriptingInvocation returnsFalse(TestClass("Calls"), "ReturnsFalse");
    EXPECT_FALSE(returnsFalse.InvokeBool(&exception));
    EXPECT_EQ(exception, nullptr);
    LogCapture log;
    ScriptingInvocation throws(TestClass("Calls"), "ThrowsForBool");
    EXPECT_FALSE(throws.InvokeBool(&exception));
    EXPECT_NE(exception, nullptr);
}

TEST(ScriptingInvocation, ByAssemblyNamespaceClassAndMethodName)
{
    ScriptingInvocation invocation("KyvexMonoTests.dll", "KyvexTests", "Calls", "AddOptional");
    invocation.arguments.AddInt(9);
    invocation.arguments.AddInt(10);  // an optional trailing argument the method does not take
    // The list holds 9 and 10 for a method with one parameter. Limiting drops from the end, so 9
    // stays, the counts match, and the guarded call runs and returns it.
    invocation.arguments.LimitToMethodParameterCount(invocation.method);
    EXPECT_EQ(Unbox<int>(InvokeIfArgumentsMatch(invocation)), 9);
}

TEST(ScriptingExceptions, ExtractedInfoHasMessageTraceAndFixedFileLine)
{
    ScriptingExceptionPtr exception = ThrownException();
    ScriptingExceptionInfo info;
    // The message joins the exception's class name and its text. The file is a fixed text and the
    // line is -1, so neither tells where the throw happened; the trace strings do.
    ScriptingExtractExceptionInfo(exception, info);
    EXPECT_EQ(info.message, "InvalidOperationException: boom");
    EXPECT_NE(info.stackTrace.find("KyvexTests.Calls"), std::string::npos);
    EXPECT_FALSE(info.strippedStackTrace.empty());
    EXPECT_EQ(info.file, "currently not available on qornix");
    EXPECT_EQ(info.line, -1);
}

TEST(ScriptingExceptions, LogExceptionPrefixesTheMessage)
{
    ScriptingExceptionPtr exception = ThrownException();
    LogCapture log;
    // The prefix is put before the message unchanged, which is why it brings its own colon and
    // space. The number 5 comes back as the entry's instance ID.
    ScriptingLogException(exception, 5, "While testing: ");
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].text.rfind("While testing: InvalidOperationException: boom", 0), 0u);
    EXPECT_EQ(log.Entries()[0].instanceID, 5);
}

TEST(ScriptingExceptions, FailingExtractionLogsTheSecondExceptionsClass)
{
    // A string is not an exception: the extraction helper throws ArgumentException.
    LogCapture log;
    ScriptingExceptionInfo info;
    // The failure stays inside the extraction: the caller gets an info with an empty message, and
    // the log gets one entry of error mode, not exception mode, that names the class of the second
    // exception.
    ScriptingExtractExceptionInfo(ScriptingStringNew("not an exception"), info);
    EXPECT_TRUE(info.message.empty());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].mode, kScriptingLogError);
    EXPECT_EQ(log.Entries()[0].text.rfind("Couldn't extract exception string from exception (another exception of class "
                                          "'ArgumentException' was thrown while processing the stack trace)", 0),
              0u);
}

TEST(ScriptingExceptions, LogHookAddsTheScriptStackTraceOnTheMainThread)
{
    // The hook applies beyond this test, so it is taken out again once the four messages are
    // logged; later tests would otherwise find traces in their log text.
    SetPreprocessLogHook(ExtractStackTraceForLog);
    LogCapture log;
    std::string text = "from script";
    CallStatic("Workers", "LogFromScript", {ScriptingStringNew(text.c_str())});
    // Three engine messages with no script running: a plain error, one whose mode asks for no
    // trace, and one from a second thread. None may gain the file-and-line suffix, which the
    // searches for " line " below would find.
    LogMessage("engine error", 0, "Engine.cpp", 12, kLogModeError, 0);
    LogMessage("no trace wanted", 0, "Engine.cpp", 13, kLogModeError | kLogModeNoStackTrace, 0);
    // The thread is joined at once, so its message is in the capture as the fourth entry before
    // the hook is taken out.
    std::thread([] { LogMessage("other thread", 0, "Engine.cpp", 14, kLogModeError, 0); }).join();
    SetPreprocessLogHook(nullptr);

    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 4u);
    // Debug.Log's mode has 0x4000: the trace has no file-and-line suffix.
    EXPECT_NE(entries[0].text.find("KyvexTests.Workers:LogFromScript"), std::string::npos);
    EXPECT_EQ(entries[0].text.find(" line "), std::string::npos);
    // From engine code with no script running there is no trace at all.
    EXPECT_EQ(entries[1].text.find("KyvexTests"), std::string::npos);
    EXPECT_EQ(entries[1].text.find(" line "), std::string::npos);
    EXPECT_EQ(entries[2].text.find("KyvexTests"), std::string::npos);
    EXPECT_EQ(entries[2].text.find(" line "), std::string::npos);
    EXPECT_EQ(entries[3].text.find(" line "), std::string::npos);
}

TEST(ScriptingExceptions, EngineLogUnderAScriptGetsTraceWithFileAndLine)
{
    SetPreprocessLogHook(ExtractStackTraceForLog);
    LogCapture log;
    CallStatic("NativeCalls", "ScriptCallingLogFromNative");
    SetPreprocessLogHook(nullptr);
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text.rfind("native log\n", 0), 0u);
    EXPECT_NE(entries[0].text.find("KyvexTests.NativeCalls:ScriptCallingLogFromNative"), std::string::npos);
    EXPECT_NE(entries[0].text.find("[Native.cpp line 7]"), std::string::npos);
}

TEST(ScriptingExceptions, NullCheckArgumentPassesObjects)
{
    ScriptingObjectPtr object = ScriptingStringNew("x");
    // An object that is not null comes back as the same pointer, so the check can be wrapped
    // around an argument where it is used.
    EXPECT_EQ(ScriptingNullCheckArgument(object), object);
}

namespace
{
// One row of the table below: a managed method and the kind of native entry expected for it,
// kNoThunk where none is made.
struct ThunkKindCase
{
    const char* className;
    const char* method;
    ScriptingMethodThunk::Kind expected;
};

// Gives each test an object of its own, because Count leaves state behind that Name and IsOdd
// report: after the first Count, Name returns thunk1.
ScriptingObjectPtr NewThunkCalls()
{
    ScriptingObjectPtr calls = ScriptingObjectNew(TestClass("ThunkCalls"));
    ScriptingObjectInvokeDefaultConstructor(calls);
    return calls;
}

// Builds a call without arguments from the target's own class, so it also serves an instance of a
// generic class. An invocation whose thunk is left unset goes the general way. The log checks
// expect the context ID 7. It sets a target, so the static method is set up by hand in its test
// instead.
ScriptingInvocationNoArgs ThunkCall(ScriptingObjectPtr target, const char* method, bool throughThunk)
{
    ScriptingInvocationNoArgs invocation(ScriptingFindMethod(ScriptingObjectGetClass(target), method, 0, 0));
    invocation.target = target;
    invocation.contextInstanceID = 7;
    if (throughThunk)
        invocation.thunk = ScriptingMethodThunkFor(invocation.method);
    return invocation;
}
}

TEST(ScriptingInvocation, NativeEntriesAreMadeForNothingReferenceAndBoolResultsOnly)
{
    const ThunkKindCase cases[] = {
        {"ThunkCalls", "Count", ScriptingMethodThunk::kReturnsNothing},
        {"ThunkCalls", "Name", ScriptingMethodThunk::kReturnsObject},
        {"ThunkCalls", "IsOdd", ScriptingMethodThunk::kReturnsBoolean},
        {"ThunkCalls", "StaticTrue", ScriptingMethodThunk::kReturnsBoolean},
        {"ThunkCalls", "Number", ScriptingMethodThunk::kNoThunk},  // other value results go the general way
        {"ThunkCalls", "Value", ScriptingMethodThunk::kNoThunk},
        {"Calls", "Add", ScriptingMethodThunk::kNoThunk},           // parameters
        {"ThunkCalls", "SmallThrow", ScriptingMethodThunk::kNoThunk},  // would be inlined into the entry
        {"ThunkCalls", "FieldRead", ScriptingMethodThunk::kReturnsObject},  // inlined, but cannot throw
        {"ThunkCalls", "Throw", ScriptingMethodThunk::kReturnsNothing},
    };
    for (const ThunkKindCase& row : cases)
    {
        SCOPED_TRACE(row.method);
        // The count -1 accepts a method whatever its number of parameters, so Add is found and
        // then turned down for having parameters, not because the lookup failed.
        const ScriptingMethodThunk thunk = ScriptingMethodThunkFor(ScriptingFindMethod(TestClass(row.className), row.method, -1, 0));
        EXPECT_EQ(thunk.kind, row.expected);
        // Kind and entry have to agree: there is an entry exactly when the kind is not kNoThunk. A
        // null method, checked after the loop, also gives kNoThunk.
        EXPECT_EQ(thunk.entry != nullptr, row.expected != ScriptingMethodThunk::kNoThunk);
    }
    EXPECT_EQ(ScriptingMethodThunkFor(nullptr).kind, ScriptingMethodThunk::kNoThunk);
}

TEST(ScriptingInvocation, ANativeEntryGivesTheGeneralInvokesResults)
{
    ScriptingObjectPtr calls = NewThunkCalls();
    ScriptingExceptionPtr holderException = nullptr;
    ScriptingInvocationNoArgs makeHolder(ScriptingFindMethod(TestClass("ThunkCalls"), "MakeHolder", 0, 0));
    ScriptingObjectPtr holder = makeHolder.Invoke(&holderException);  // an instance of a generic class
    ASSERT_NE(holder, nullptr);
    // Both passes work on one object, so its count runs on. The general pass comes first and sees
    // 1 (thunk1, odd); the pass through the entry sees 2 (thunk2, even). A Count that was skipped
    // or ran twice would shift these values.
    for (bool throughThunk : {false, true})
    {
        SCOPED_TRACE(throughThunk);
        ScriptingExceptionPtr exception = nullptr;
        ScriptingInvocationNoArgs count = ThunkCall(calls, "Count", throughThunk);
        EXPECT_EQ(count.Invoke(&exception), nullptr);
        EXPECT_EQ(ScriptingStringToUTF8(ThunkCall(calls, "Name", throughThunk).Invoke(&exception)),
                  throughThunk ? "thunk2" : "thunk1");
        EXPECT_EQ(ThunkCall(calls, "IsOdd", throughThunk).InvokeBool(&exception), !throughThunk);
        // Invoke has to return an object even for a method whose entry gives a boolean, so the
        // result arrives boxed and is read as one byte.
        EXPECT_EQ(Unbox<uint8_t>(ThunkCall(calls, "IsOdd", throughThunk).Invoke(&exception)), throughThunk ? 0 : 1);
        EXPECT_TRUE(ThunkCall(holder, "HasValue", throughThunk).InvokeBool(&exception));
        EXPECT_EQ(ScriptingStringToUTF8(ThunkCall(calls, "FieldRead", throughThunk).Invoke(&exception)), "thunk");
        ScriptingInvocationNoArgs staticTrue(ScriptingFindMethod(TestClass("ThunkCalls"), "StaticTrue", 0, 0));
        if (throughThunk)
            staticTrue.thunk = ScriptingMethodThunkFor(staticTrue.method);
        EXPECT_TRUE(staticTrue.InvokeBool(&exception));
        EXPECT_EQ(exception, nullptr);
    }
}

TEST(ScriptingInvocation, ANativeEntrysExceptionIsLoggedAsTheGeneralInvokesIs)
{
    ScriptingObjectPtr calls = NewThunkCalls();
    // Both arrays are indexed by throughThunk: 0 holds what the general call produced, 1 what the
    // native entry produced.
    std::vector<CapturedLog> logged[2];
    ScriptingExceptionInfo info[2];
    for (bool throughThunk : {false, true})
    {
        LogCapture log;
        ScriptingInvocationNoArgs invocation = ThunkCall(calls, "Throw", throughThunk);
        ScriptingExceptionPtr exception = nullptr;
        EXPECT_EQ(invocation.Invoke(&exception), nullptr);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(invocation.lastException, exception);
        // The last argument is true just for the pass through the entry. The traces it yields are
        // compared below with those of the general call and have to be identical.
        ScriptingExtractExceptionInfo(exception, info[throughThunk], throughThunk);
        // Taken before the InvokeBool call below, which throws once more; the size checks expect a
        // single entry for each pass.
        logged[throughThunk] = log.WithMode(kScriptingLogException);
        EXPECT_FALSE(ThunkCall(calls, "Throw", throughThunk).InvokeBool(&exception));
    }
    EXPECT_EQ(info[1].message, "InvalidOperationException: thunk boom");
    EXPECT_NE(info[1].stackTrace.find("KyvexTests.ThunkCalls.Throw"), std::string::npos);
    EXPECT_EQ(info[1].stackTrace, info[0].stackTrace);
    EXPECT_EQ(info[1].strippedStackTrace, info[0].strippedStackTrace);
    ASSERT_EQ(logged[1].size(), 1u);
    ASSERT_EQ(logged[0].size(), 1u);
    EXPECT_EQ(logged[1][0].text, logged[0][0].text);
    EXPECT_EQ(logged[1][0].instanceID, 7);
}

TEST(ScriptingInvocation, AFrameMessageCallLogsTheSameWithAndWithoutItsNativeEntry)
{
    ScriptingObjectPtr calls = NewThunkCalls();
    ScriptingClassPtr klass = TestClass("ThunkCalls");
    ScriptingMethodPtr count = ScriptingFindMethod(klass, "Count", 0, 0);
    ScriptingMethodPtr throws = ScriptingFindMethod(klass, "Throw", 0, 0);
    std::vector<CapturedLog> logged[2];
    for (bool throughThunk : {false, true})
    {
        // A default thunk means no entry, so one function covers both ways. It returns true when
        // the method ran through and false when it threw; its last argument is the context ID for
        // the log, here 3.
        const ScriptingMethodThunk none;
        EXPECT_TRUE(ScriptingInvokeDiscardingResult(count, throughThunk ? ScriptingMethodThunkFor(count) : none, calls, 3));
        LogCapture log;
        EXPECT_FALSE(ScriptingInvokeDiscardingResult(throws, throughThunk ? ScriptingMethodThunkFor(throws) : none, calls, 3));
        logged[throughThunk] = log.WithMode(kScriptingLogException);
    }
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(ScriptingStringToUTF8(ThunkCall(calls, "Name", false).Invoke(&exception)), "thunk2");  // both counted
    ASSERT_EQ(logged[0].size(), 1u);
    ASSERT_EQ(logged[1].size(), 1u);
    EXPECT_EQ(logged[1][0].text, logged[0][0].text);
    EXPECT_EQ(logged[1][0].instanceID, 3);
}

TEST(ScriptingInvocation, AKeptCallGivesTheInvocationsResultsAndLeavesItsExceptionToTheCaller)
{
    ScriptingObjectPtr calls = NewThunkCalls();
    const auto keptCall = [&](const char* method, bool throughThunk) {
        // A kept call holds the method and its optional entry. Target and exception slot are
        // passed at each use, so it is not tied to one object.
        ScriptingMethodCall call{ScriptingFindMethod(TestClass("ThunkCalls"), method, 0, 0), {}};
        if (throughThunk)
            call.thunk = ScriptingMethodThunkFor(call.method);
        return call;
    };
    std::vector<CapturedLog> logged[2];
    for (bool throughThunk : {false, true})
    {
        SCOPED_TRACE(throughThunk);
        ScriptingExceptionPtr exception = nullptr;
        EXPECT_EQ(ScriptingInvokeCall(keptCall("Count", throughThunk), calls, &exception), nullptr);
        EXPECT_EQ(ScriptingStringToUTF8(ScriptingInvokeCall(keptCall("Name", throughThunk), calls, &exception)),
                  throughThunk ? "thunk2" : "thunk1");
        EXPECT_EQ(ScriptingInvokeCallBool(keptCall("IsOdd", throughThunk), calls, &exception), !throughThunk);
        EXPECT_EQ(Unbox<uint8_t>(ScriptingInvokeCall(keptCall("IsOdd", throughThunk), calls, &exception)),
                  throughThunk ? 0 : 1);
        EXPECT_EQ(ScriptingStringToUTF8(ScriptingInvokeCall(keptCall("FieldRead", throughThunk), calls, &exception)),
                  "thunk");
        EXPECT_EQ(exception, nullptr);

        LogCapture log;
        const ScriptingMethodCall throws = keptCall("Throw", throughThunk);
        // Unlike an invocation with its default flag, these functions write no exception to the
        // log. They fill the exception slot, and the caller logs through
        // ScriptingLogCallException, giving the call, the exception and a context ID.
        EXPECT_EQ(ScriptingInvokeCall(throws, calls, &exception), nullptr);
        ASSERT_NE(exception, nullptr);
        EXPECT_FALSE(ScriptingInvokeCallBool(throws, calls, &exception));
        ASSERT_NE(exception, nullptr);
        EXPECT_TRUE(log.WithMode(kScriptingLogException).empty());  // the caller logs it
        ScriptingLogCallException(throws, exception, 7);
        logged[throughThunk] = log.WithMode(kScriptingLogException);
    }
    // Logged as an invocation with the same context logs it, with or without the entry.
    LogCapture log;
    ScriptingExceptionPtr exception = nullptr;
    // Produces the reference text: the same throwing method, invoked with context 7, logs by
    // itself. The entries of both kept-call passes have to match it exactly.
    ThunkCall(calls, "Throw", true).Invoke(&exception);
    const std::vector<CapturedLog> invocationLog = log.WithMode(kScriptingLogException);
    ASSERT_EQ(invocationLog.size(), 1u);
    for (const std::vector<CapturedLog>& entries : logged)
    {
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text, invocationLog[0].text);
        EXPECT_EQ(entries[0].instanceID, 7);
    }
}
