/*
 * Loads the list of script methods to run around the first scene and runs them. The data is a set
 * of flat lists joined by index: an execution order names a method entry, that names a class
 * entry, and that names an assembly and a namespace. ExecuteMethods picks the orders for a phase,
 * and ExecuteMethod follows the indices and calls the script. A bad index or a missing class costs
 * that one method, not the rest.
 */
#include "Runtime/Player/Startup/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
// The element at `index`, or null (with a logged error) when the index lies
// outside the list: the build never writes such an index, a damaged file may.
template<class T>
const T* ElementAt(const std::vector<T>& list, int index, const char* listName)
{
    // With three entries, 0 to 2 give a pointer, while 3 and -1 are logged and give null. The
    // pointer goes into the vector and is good until the list changes.
    if (index >= 0 && size_t(index) < list.size())
        return &list[index];
    ErrorString(FormatString("RuntimeInitializeOnLoadManager: index %d is outside %s (%d entries); the method is skipped",
                       index, listName, int(list.size())));
    return nullptr;
}
} // namespace

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
    transfer.Transfer(m_MethodIndex, "m_MethodIndex");
    transfer.Transfer(m_IsKyvexClass, "m_IsKyvexClass");
    // Pads after the last field, so the next element of the class list starts aligned.
    transfer.Align();
}

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassMethodInfo::Transfer(TransferFunction& transfer)
{
    // These three calls set the stored order of the fields. This type does no padding of its own;
    // the manager aligns after the whole list.
    transfer.Transfer(m_ClassIndex, "m_ClassIndex");
    transfer.Transfer(m_MethodName, "m_MethodName");
    transfer.Transfer(m_OrderNumber, "m_OrderNumber");
}

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // The base class has had its turn by now, so its references are still remapped.
    if (transfer.IsRemapPPtrTransfer())
        return;  // no field holds an object reference
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    transfer.Transfer(m_BeforeKyvexMethodExecutionOrders, "m_BeforeKyvexMethodExecutionOrders");
    transfer.Transfer(m_AfterKyvexMethodExecutionOrders, "m_AfterKyvexMethodExecutionOrders");
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
    transfer.Align();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(RuntimeInitializeOnLoadManager)

void RuntimeInitializeOnLoadManager::ExecuteMethods(RuntimeInitializeOnLoadManager* manager, int phase)
{
    if (!manager)
        return;
    // Any phase other than kBeforeSceneLoad selects the after-load lists.
    const bool before = phase == kBeforeSceneLoad;
    // Copies: a method may reach the manager while its list runs.
    for (std::vector<int> order : {before ? manager->m_BeforeKyvexMethodExecutionOrders : manager->m_AfterKyvexMethodExecutionOrders,
                                   before ? manager->m_BeforeMethodExecutionOrders : manager->m_AfterMethodExecutionOrders})
    {
        // The Kyvex list runs to its end before the other one: orders {2} and {0, 1} run methods
        // 2, 0, 1. Both were copied before the first call, so a change made by a running method
        // does not alter this round.
        for (int methodIndex : order)
            manager->ExecuteMethod(methodIndex);
    }
}

void RuntimeInitializeOnLoadManager::ExecuteMethod(int methodIndex) const
{
    // Checked before any index, so without a scripting runtime the methods are skipped silently
    // and no index errors are logged.
    const ScriptingServices& scripting = GetScriptingServices();
    if (!scripting.findClass || !scripting.findMethod || !scripting.invokeStaticMethod)
        return;
    // Index 3 reads the fourth method entry; if its m_ClassIndex is 1, the second class entry
    // supplies the class name and the indices of the two name lists.
    const ClassMethodInfo* method = ElementAt(m_ClassMethodInfos, methodIndex, "m_ClassMethodInfos");
    if (!method)
        return;
    const ClassInfo* owner = ElementAt(m_ClassInfos, method->m_ClassIndex, "m_ClassInfos");
    if (!owner)
        return;
    // Both names are looked up before either is tested, so two bad indices are both logged.
    const std::string* assembly = ElementAt(m_AssemblyNames, owner->m_AssemblyNameIndex, "m_AssemblyNames");
    const std::string* nameSpace = ElementAt(m_NamespaceNames, owner->m_NamespaceIndex, "m_NamespaceNames");
    if (!assembly || !nameSpace)
        return;

    ScriptingClassPtr klass = scripting.findClass(assembly->c_str(), nameSpace->c_str(), owner->m_ClassName.c_str());
    if (!klass)
        return;
    ScriptingMethodPtr found = scripting.findMethod(klass, method->m_MethodName.c_str(), -1);
    if (!found)
        return;
    // Stays the last step: the script may change the manager, and the pointers into its lists are
    // not used after this.
    scripting.invokeStaticMethod(found);  // an exception was logged by the call; the next method runs
}

void RuntimeInitializeOnLoadManager::RegisterClass()
{
    RegisterClassAfterBase<RuntimeInitializeOnLoadManager, GlobalGameManager>("RuntimeInitializeOnLoadManager", false);
}

// Gives null while the slot is empty. The cast is unchecked and relies on this slot holding no
// other class.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    return static_cast<RuntimeInitializeOnLoadManager*>(
        GetManagerContext().GetManager(kRuntimeInitializeOnLoadManagerSlot));
}
