// Clip curves bound to script fields over the embedded runtime: floats,
// bools and nested values in the managed instance, references to engine
// objects (only objects of the field's class go in; a legacy clip's material
// field), and the script tables
// dropped when script classes may be replaced (BindingScripts.cs).
// Shares the runtime environment of the script playable tests.
#include <gtest/gtest.h>

#include "Runtime/Animation/Clips/PropertyBindingCache.h"
#include "Runtime/Animation/Legacy/LegacyBinder.h"
#include "Runtime/Animation/Tests/Scripts/ScriptTestClasses.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Transform/Transform.h"

namespace scriptbinding
{
// Gives each test a live game object with a transform and a script component of class
// AnimatedFields, plus the script asset that bindings refer to. Tests make a binding with Field,
// resolve it with Bind, then check the target against the managed instance.
class PropertyBindingScriptTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterScriptTestClassesOnce();
        FillCommonScriptingClasses(GetCommonScriptingClasses());
        GetScriptingClassIDTable().Rebuild();
    }
    void SetUp() override
    {
        ASSERT_NE(cache, nullptr);
        klass = ScriptingFindClass("KyvexAnimationTests.dll", "KyvexAnimationTests", "AnimatedFields");
        ASSERT_NE(klass, nullptr);
        gameObject = static_cast<Kyvex::GameObject*>(Object::CreateByClassID(kClassID_GameObject, 0, kMemBaseObject));
        gameObject->ResetToDefaults();
        transform = static_cast<Transform*>(Object::CreateByClassID(kClassID_Transform, 0, kMemBaseObject));
        transform->ResetToDefaults();
        gameObject->AddComponentInternal(transform);
        behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
        behaviour->ResetToDefaults();
        // The component needs its script class before it is used as one. The last check in this
        // method makes sure a managed instance came of it, since the tests compute field addresses
        // from that instance.
        behaviour->SetClass(klass);
        gameObject->AddComponentInternal(behaviour);
        gameObject->Activate();
        script = CreateMonoScriptFromClass(klass);
        ASSERT_NE(script, nullptr);
        ASSERT_NE(behaviour->GetInstance(), nullptr);
    }
    void TearDown() override
    {
        DestroyObjectWithChecks(gameObject);
        // The script asset was never added to the game object, so it is deleted by itself.
        DeleteSingleObject(script);
    }

    // A binding names its field by the CRC32 of the text and its class by the script asset's
    // instance ID. A value inside a nested struct is named by its dotted path, hashed as one text.
    // `reference` selects which of the cache's two bind calls Bind makes.
    GenericBinding Field(const char* attribute, bool reference = false) const
    {
        GenericBinding binding;
        binding.path = 1;
        binding.attribute = CRC32OfText(attribute);
        binding.classID = kClassID_MonoBehaviour;
        binding.script = PPtr<Object>::FromInstanceID(script->GetInstanceID());
        binding.isPPtrCurve = reference ? 1 : 0;
        return binding;
    }
    // Clears the target first, so after a failed bind it shows nothing of an earlier one. Returns
    // what the cache returns: a value type for values, a class ID for references, or -1 when
    // nothing was bound.
    int Bind(const GenericBinding& binding, GenericCurveTarget& target)
    {
        target = GenericCurveTarget{};
        return binding.isPPtrCurve ? cache->BindObjectReference(binding, *transform, target)
                                   : cache->BindValue(binding, *transform, target);
    }
    // Reads the managed memory directly, so a write through a curve target is checked without
    // using that target's own read. The offset counts from the start of the object, header
    // included, and is added to the instance as it is. `name` must be a float field found on the
    // class itself, not a dotted path.
    float ManagedFloat(const char* name) const
    {
        ScriptingFieldPtr field = ScriptingClassGetFieldFromName(klass, name);
        float value = 0.0f;
        std::memcpy(&value, reinterpret_cast<char*>(behaviour->GetInstance()) + ScriptingFieldGetOffset(field), sizeof value);
        return value;
    }

    // Obtained from a global accessor and not made per test, so script tables built in one test
    // can still be there in the next.
    PropertyBindingCache* cache = GetPropertyBindingCache();
    ScriptingClassPtr klass = nullptr;
    Kyvex::GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    MonoBehaviour* behaviour = nullptr;
    MonoScript* script = nullptr;
};

TEST_F(PropertyBindingScriptTest, FloatAndBoolFieldsOfTheInstanceBindAndWrite)
{
    GenericCurveTarget speed, armed, high;
    ASSERT_EQ(Bind(Field("speed"), speed), kValueTypeFloat);
    EXPECT_EQ(speed.kind, kTargetFloat);
    EXPECT_EQ(speed.targetObject, behaviour);
    EXPECT_EQ(speed.ReadFloat(), 1.5f);
    EXPECT_TRUE(speed.WriteFloat(3.0f));
    EXPECT_EQ(ManagedFloat("speed"), 3.0f);

    ASSERT_EQ(Bind(Field("armed"), armed), kValueTypeBool);
    // A bool field takes 0.0005 as false. The first write changes the field and returns true, the
    // second finds it false already and returns false, and reading gives 0. The field therefore
    // has to start out true in the script.
    EXPECT_TRUE(armed.WriteFloat(0.0005f));
    EXPECT_FALSE(armed.WriteFloat(0.0005f));
    EXPECT_EQ(armed.ReadFloat(), 0.0f);

    ASSERT_EQ(Bind(Field("limits.high"), high), kValueTypeFloat);
    EXPECT_TRUE(high.WriteFloat(0.75f));
    EXPECT_EQ(high.ReadFloat(), 0.75f);

    // A script ID that is no script asset, and an unknown field.
    GenericBinding notAScript = Field("speed");
    // The transform's ID belongs to a live object, so this bind fails because of the object's type
    // and not because the ID leads nowhere.
    notAScript.script = PPtr<Object>::FromInstanceID(transform->GetInstanceID());
    EXPECT_EQ(Bind(notAScript, speed), -1);
    EXPECT_EQ(Bind(Field("missing"), speed), -1);
    // `speed` was bound at the top of this test; it is unbound now because Bind resets the target
    // before asking the cache.
    EXPECT_EQ(speed.kind, kTargetUnbound);
}

TEST_F(PropertyBindingScriptTest, ReferenceFieldsTakeOnlyObjectsOfTheirClass)
{
    GenericCurveTarget target;
    EXPECT_EQ(Bind(Field("target"), target), -1);  // a float curve on a reference field
    EXPECT_EQ(target.kind, kTargetUnbound);
    // For a reference the result is the class ID of the field's declared type, here Transform, and
    // not a value type.
    ASSERT_EQ(Bind(Field("target", true), target), kClassID_Transform);
    EXPECT_EQ(target.kind, kTargetObjectReference);
    // An unset reference reads as instance ID 0. As with floats, a write returns whether the field
    // changed, so writing the same transform twice gives true and then false.
    EXPECT_EQ(target.ReadObjectReference(), 0);
    EXPECT_TRUE(target.WriteObjectReference(transform->GetInstanceID()));
    EXPECT_EQ(target.ReadObjectReference(), transform->GetInstanceID());
    EXPECT_FALSE(target.WriteObjectReference(transform->GetInstanceID()));
    // Not a Transform (from clip data): null goes in.
    EXPECT_TRUE(target.WriteObjectReference(gameObject->GetInstanceID()));
    EXPECT_EQ(target.ReadObjectReference(), 0);
    // Puts a valid reference back first, so that the 0 read at the end proves the unknown ID
    // cleared the field and did not just leave it empty.
    target.WriteObjectReference(transform->GetInstanceID());
    target.WriteObjectReference(987654);  // no such object
    EXPECT_EQ(target.ReadObjectReference(), 0);
}

// Legacy clips bind a script's material field by its name, as a reference
// that float curves never write; other reference fields stay unbound.
TEST_F(PropertyBindingScriptTest, LegacyClipsBindAScriptsMaterialField)
{
    UInt64 target = 0;
    UInt32 kind = 0;
    ASSERT_TRUE(LegacyBinder::BindPropertyId(kClassID_MonoBehaviour, *behaviour, "look", script->GetInstanceID(), target, kind));
    EXPECT_EQ(kind, UInt32(kCurveTargetMaterialReference));
    const uintptr_t instance = reinterpret_cast<uintptr_t>(behaviour->GetInstance());
    // The target is the plain address of the field inside the managed instance: the instance's
    // address plus the field's offset.
    EXPECT_EQ(target, instance + UInt64(ScriptingFieldGetOffset(ScriptingClassGetFieldFromName(klass, "look"))));
    // `target` and `kind` still hold the material binding from above, so the zeros below show that
    // a refused bind clears both outputs.
    EXPECT_FALSE(LegacyBinder::BindPropertyId(kClassID_MonoBehaviour, *behaviour, "target", script->GetInstanceID(), target, kind));
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(target, 0u);
}

TEST_F(PropertyBindingScriptTest, ScriptTablesAreRebuiltAfterTheyAreCleared)
{
    GenericCurveTarget target;
    ASSERT_EQ(Bind(Field("speed"), target), kValueTypeFloat);
    // The count stays at 1 even if an earlier test here has already bound a field, because they
    // all use the same script class.
    EXPECT_EQ(cache->GetScriptTableCount(), 1u);
    Bind(Field("armed"), target);
    EXPECT_EQ(cache->GetScriptTableCount(), 1u);  // one table per script class
    GlobalCallbacks::Get().lists[GlobalCallbacks::kBeforeScriptReload].Invoke();
    EXPECT_EQ(cache->GetScriptTableCount(), 0u);
    // Binding again after the clearing must succeed and build the table anew, with no further
    // set-up by the caller.
    EXPECT_EQ(Bind(Field("speed"), target), kValueTypeFloat);
    EXPECT_EQ(cache->GetScriptTableCount(), 1u);
}
} // namespace scriptbinding
