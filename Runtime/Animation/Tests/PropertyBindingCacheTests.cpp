// Binding clip curves to properties: native fields found through a
// component's type tree, the game object's active state, custom bindings
// of other modules, reading and writing bound targets, and bindings from
// files that name classes or custom types outside the tables.
#include <gtest/gtest.h>

#include "Runtime/Animation/Clips/PropertyBindingCache.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"

namespace propertybinding
{
GenericBinding Binding(UInt32 path, const char* attribute, UInt16 classID, UInt8 customType = 0)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = CRC32OfText(attribute);
    binding.classID = classID;
    binding.customType = customType;
    return binding;
}

// A custom binding that records what it is asked.
class RecordingBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBoundCurve& curve) const override { return float(curve.attribute); }
    void SetFloatValue(const AnimationBoundCurve& curve, float value) const override
    {
        written = value;
        writtenTo = curve.target;
    }
    bool GenerateBinding(const char*, bool, uint32_t&) const override { return false; }
    int BindValue(Object& target, uint32_t attribute, uint32_t& outBound) const override
    {
        if (attribute != CRC32OfText("material._Color.r"))
            return -1;
        outBound = 7;
        return kValueTypeFloat;
    }
    mutable float written = 0.0f;
    mutable Object* writtenTo = nullptr;
};

class PropertyBindingCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(cache, nullptr);
        root = &CreateGameObject("Root", "Transform", nullptr);
        child = &CreateGameObject("Lamp", "Transform", "Light", nullptr);
        child->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
        light = child->QueryComponent<Light>();
        ASSERT_NE(light, nullptr);
    }
    void TearDown() override
    {
        cache->RegisterCustomBinding(0, 22, nullptr);
        DestroyGameObjectHierarchy(*root);
    }
    int Bind(const GenericBinding& binding, GenericCurveTarget& target)
    {
        target = GenericCurveTarget{};
        return cache->BindValue(binding, *child->QueryComponent<Transform>(), target);
    }

    PropertyBindingCache* cache = GetPropertyBindingCache();
    Kyvex::GameObject* root = nullptr;
    Kyvex::GameObject* child = nullptr;
    Light* light = nullptr;
    const UInt32 kChildPath = CRC32OfText("Lamp");
};

TEST_F(PropertyBindingCacheTest, TheActiveStateBindsBelowTheRootOnly)
{
    GenericCurveTarget target;
    EXPECT_EQ(Bind(Binding(kChildPath, "m_IsActive", 1), target), kValueTypeBool);
    EXPECT_EQ(target.kind, kTargetGameObjectActive);
    EXPECT_EQ(target.targetObject, child);
    EXPECT_EQ(target.ReadFloat(), 1.0f);
    EXPECT_FALSE(target.WriteFloat(0.0005f));
    EXPECT_FALSE(child->IsSelfActive());
    EXPECT_EQ(target.ReadFloat(), 0.0f);
    target.WriteFloat(-1.0f);
    EXPECT_TRUE(child->IsSelfActive());

    EXPECT_EQ(Bind(Binding(0, "m_IsActive", 1), target), -1);
    EXPECT_EQ(target.kind, kTargetUnbound);
    EXPECT_EQ(Bind(Binding(kChildPath, "m_Name", 1), target), -1);
}

TEST_F(PropertyBindingCacheTest, NativeFieldsBindByTheirDottedPath)
{
    GenericCurveTarget intensity, green, enabled, missing;
    ASSERT_EQ(Bind(Binding(kChildPath, "m_Intensity", Light::kClassID), intensity), kValueTypeFloat);
    EXPECT_EQ(intensity.kind, kTargetFloat);
    EXPECT_EQ(intensity.targetObject, light);
    EXPECT_EQ(intensity.ReadFloat(), 1.0f);
    EXPECT_TRUE(intensity.WriteFloat(2.5f));
    EXPECT_FALSE(intensity.WriteFloat(2.5f));
    EXPECT_EQ(light->GetIntensity(), 2.5f);

    ASSERT_EQ(Bind(Binding(kChildPath, "m_Color.g", Light::kClassID), green), kValueTypeFloat);
    green.WriteFloat(0.25f);
    EXPECT_EQ(light->GetColor().g, 0.25f);
    EXPECT_EQ(light->GetColor().r, 1.0f);

    // The enabled byte (flagged as a bool): 0.0005 stores false, a change only when it was true.
    ASSERT_EQ(Bind(Binding(kChildPath, "m_Enabled", Light::kClassID), enabled), kValueTypeBool);
    EXPECT_EQ(enabled.kind, kTargetBool);
    EXPECT_TRUE(enabled.WriteFloat(0.0005f));
    EXPECT_FALSE(light->GetEnabled());
    EXPECT_FALSE(enabled.WriteFloat(0.0005f));
    EXPECT_EQ(enabled.ReadFloat(), 0.0f);
    EXPECT_TRUE(enabled.WriteFloat(1.0f));

    EXPECT_EQ(Bind(Binding(kChildPath, "m_NoSuchField", Light::kClassID), missing), -1);
    EXPECT_EQ(missing.kind, kTargetUnbound);
    // No such component on the game object; the table of the class is built once.
    EXPECT_EQ(Bind(Binding(kChildPath, "m_Intensity", 23), missing), -1);
    EXPECT_NE(cache->GetClassTable(Light::kClassID), nullptr);
    // Animator curves feed parameters and bind nothing here.
    EXPECT_EQ(Bind(Binding(kChildPath, "Speed", 95), missing), kValueTypeFloat);
    EXPECT_EQ(missing.kind, kTargetUnbound);
}

TEST_F(PropertyBindingCacheTest, TablesKeepEqualHashesAndMatchTheCurveKind)
{
    // Hand-made entries: two fields of one hash, and an object-reference field.
    PropertyBindingTable table;
    float fields[3] = {1, 2, 3};
    table.entries = {{5, 0, kTargetFloat, -1}, {5, 4, kTargetFloat, -1}, {9, 8, kTargetObjectReference, 28}};
    GenericBinding binding;
    binding.attribute = 5;
    GenericCurveTarget target;
    ASSERT_EQ(table.Find(binding, *light, fields, target), kValueTypeFloat);
    EXPECT_EQ(target.ReadFloat(), 1.0f);  // the first of the two
    binding.attribute = 9;
    EXPECT_EQ(table.Find(binding, *light, fields, target), -1);  // a float curve on a reference field
    EXPECT_EQ(target.kind, kTargetUnbound);
    EXPECT_EQ(target.targetObject, nullptr);
    binding.isPPtrCurve = 1;
    EXPECT_EQ(table.Find(binding, *light, fields, target), 28);
    binding.attribute = 5;
    EXPECT_EQ(table.Find(binding, *light, fields, target), -1);  // a reference curve on a float field

    // Built tables are sorted by hash.
    const PropertyBindingTable built = PropertyBindingTable::Build(Light::kClassID, nullptr, *light);
    ASSERT_FALSE(built.entries.empty());
    for (size_t i = 1; i < built.entries.size(); ++i)
        EXPECT_LE(built.entries[i - 1].hash, built.entries[i].hash);
}

TEST_F(PropertyBindingCacheTest, CustomBindingsServeTheirClassAndType)
{
    RecordingBinding custom;
    cache->RegisterCustomBinding(Light::kClassID, 22, &custom);
    EXPECT_EQ(cache->GetCustomBinding(22), &custom);
    EXPECT_EQ(cache->GetCustomBindingClassID(22), Light::kClassID);
    cache->RegisterCustomBinding(Light::kClassID, 25, &custom);  // past the registry: not kept
    EXPECT_EQ(cache->GetCustomBinding(25), nullptr);

    GenericCurveTarget target;
    ASSERT_EQ(Bind(Binding(kChildPath, "material._Color.r", Light::kClassID, 22), target), kValueTypeFloat);
    EXPECT_EQ(target.kind, 22);
    EXPECT_EQ(target.binding, &custom);
    EXPECT_EQ(target.target, 7u);
    EXPECT_EQ(target.ReadFloat(), 7.0f);
    EXPECT_FALSE(target.WriteFloat(0.5f));
    EXPECT_EQ(custom.written, 0.5f);
    EXPECT_EQ(custom.writtenTo, light);

    // The binding refuses the attribute; no binding under the type; no component of the class.
    EXPECT_EQ(Bind(Binding(kChildPath, "material._Other", Light::kClassID, 22), target), -1);
    EXPECT_EQ(target.kind, kTargetUnbound);
    EXPECT_EQ(Bind(Binding(kChildPath, "material._Color.r", Light::kClassID, 21), target), -1);
    EXPECT_EQ(Bind(Binding(kChildPath, "material._Color.r", 23, 22), target), -1);

    // From a file: a class ID or custom type outside the tables binds nothing (and reads nothing outside them).
    for (const GenericBinding& hostile : {Binding(kChildPath, "m_Intensity", 400), Binding(kChildPath, "x", 400, 22),
                                          Binding(kChildPath, "x", Light::kClassID, 200),
                                          Binding(kChildPath, "x", 0xFFFF, 0xFF)})
    {
        EXPECT_EQ(Bind(hostile, target), -1);
        EXPECT_EQ(target.kind, kTargetUnbound);
        GenericBinding reference = hostile;
        reference.isPPtrCurve = 1;
        EXPECT_EQ(cache->BindObjectReference(reference, *child->QueryComponent<Transform>(), target), -1);
    }
    // Native components animate references only through custom bindings.
    GenericBinding reference = Binding(kChildPath, "m_Intensity", Light::kClassID);
    reference.isPPtrCurve = 1;
    EXPECT_EQ(cache->BindObjectReference(reference, *child->QueryComponent<Transform>(), target), -1);
}
} // namespace propertybinding
