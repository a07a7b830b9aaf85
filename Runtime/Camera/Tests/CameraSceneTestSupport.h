#pragma once
// Fixtures of the camera tests that need a scene: a probe component that
// runs hooks on OnPreCull and OnWillRenderObject of its game object, the
// render manager's render hook recording which cameras were drawn, and a
// fixture that makes game objects and frees them.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Objects/GameObject.h"

class CameraProbe : public Kyvex::Component
{
public:
    static constexpr int kClassID = 307;
    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    unsigned GetSupportedMessages() override { return Kyvex::kHasOnWillRenderObject; }
    std::function<void()> onPreCull;
    std::function<void()> onWillRenderObject;
};

// The player frees every object at clean-up; a test process frees the
// engine's hidden textures (the built-in fallbacks drawing asks for) after
// the last test, while the device still lives.
class HiddenTexturesEnvironment : public ::testing::Environment
{
public:
    void TearDown() override;
};

// The probe's class and messages (the test environment registers them).
void RegisterCameraTestClasses();
void RegisterCameraTestMessages();

class CameraSceneTest : public ::testing::Test
{
public:
    // Names of the cameras the render hook drew, in order.
    static std::vector<std::string>& Drawn();

protected:
    void SetUp() override;
    void TearDown() override;
    // An active game object named `name` with a Transform and the components.
    Kyvex::GameObject& NewGameObject(const char* name, const char* component, const char* second = nullptr);
    Camera& NewCamera(const char* name, float depth);
    template<class T>
    static T& Get(Kyvex::GameObject& gameObject)
    {
        return *static_cast<T*>(gameObject.QueryComponentOfClass(T::kClassID));
    }
    std::vector<std::string> NamesOf(const std::list<int>& cameraIDs) const;
    void Track(Object& object) { m_Objects.push_back(object.GetInstanceID()); }

private:
    std::vector<int> m_Objects;
};
