#include "Runtime/Renderers/Tests/DynamicRendererTestSupport.h"

#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Graphics/DrawMeshNow.h"

namespace
{
Matrix4x4f gView;
bool gHasCamera = false;

bool CurrentView(Matrix4x4f& view)
{
    view = gView;
    return gHasCamera;
}
} // namespace

void DynamicRendererTest::SetUp()
{
    RendererTest::SetUp();
    for (int source : {0, 2, 3})
        channels.Add(source, source);
    SetCameraView(Matrix4x4f());
    SetCurrentCameraViewMatrixHook(CurrentView);
    ManagerContext& context = GetManagerContext();
    m_SavedTime = context.GetManager(kTimeManagerSlot);
    m_Time = static_cast<TimeManager*>(Object::CreateByClassID(TimeManager::kClassID, 0, kMemDefault));
    m_Time->ResetToDefaults();
    context.SetManager(kTimeManagerSlot, m_Time);
}

void DynamicRendererTest::TearDown()
{
    RendererTest::TearDown();
    SetCurrentCameraViewMatrixHook(nullptr);
    GetManagerContext().SetManager(kTimeManagerSlot, m_SavedTime);
    DeleteSingleObject(m_Time);
}

void DynamicRendererTest::SetCameraView(const Matrix4x4f& view)
{
    gView = view;
    gHasCamera = true;
}

void DynamicRendererTest::SetNoCamera() { gHasCamera = false; }
