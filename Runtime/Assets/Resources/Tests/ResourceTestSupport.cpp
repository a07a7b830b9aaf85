#include "Runtime/Assets/Resources/Tests/ResourceTestSupport.h"

#include "Runtime/Assets/Resources/ResourceManager.h"
#include "Runtime/Objects/ClassRegistration.h"

namespace
{
template<class T>
void Register(const char* name)
{
    RegisterClassInfo(T::kClassID, TestMesh::kClassID, name, int(sizeof(T)), ProduceObjectOfClass<T>, false);
}

void RegisterResourceTestClasses()
{
    Register<TestMaterial>("Material");
    Register<TestTexture2D>("Texture2D");
    Register<TestShader>("Shader");
    Register<TestMonoScript>("MonoScript");
    Register<TestFont>("Font");
}

const bool s_Entered = (RegisterClassCallbacks(TestFont::kClassID, RegisterResourceTestClasses, nullptr, nullptr, nullptr),
                        RegisterResourceClasses(), true);
}
