/*
 * Transfers the base component's data, then the reference and the value, and registers the class
 * under the table name "OcclusionPortal" as a concrete component.
 */
#include "Runtime/Objects/Tests/Cloning/CloneTestSupport.h"

#include "Runtime/Objects/ClassRegistration.h"

template<class TransferFunction>
void TestReferrer::Transfer(TransferFunction& transfer)
{
    Kyvex::Component::Transfer(transfer);
    transfer.Transfer(target, "target");
    transfer.Transfer(value, "value");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(TestReferrer)

void TestReferrer::RegisterClass()
{
    RegisterClassAfterBase<TestReferrer, Kyvex::Component>("OcclusionPortal", false);
}
