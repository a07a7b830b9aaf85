#include "Runtime/Player/Transform/RectTransform.h"

#include "Runtime/Objects/ClassRegistration.h"

namespace UI
{
void RectTransform::RegisterClass()
{
    RegisterClassAfterBase<RectTransform, Transform>("RectTransform", false);
}

void RectTransform::DidCopyMergedValues(const Transform& from)
{
    m_AnchoredPositionX = from.GetLocalPosition().x;
    m_AnchoredPositionY = from.GetLocalPosition().y;
}
}
