/*
 * Gives a class its own entry in the shared method table, reusing the type encoding of the method
 * it already answers to, and declares classes the table does not yet know.
 */
#include "Classes/UI/MethodReplacement.h"

#include "Kits/HostOS/Core/SystemLog.h"

void ObjCSetKnownInstanceMethod(const std::string& className, const std::string& selector,
                                const std::any& implementation)
{
    hostos::MethodTable& table = hostos::MethodTable::shared();
    hostos::Method known;
    if (!table.lookup(className, selector, known))
        hostos::assertionFailure("m");
    const hostos::Method own{known.typeEncoding, implementation};
    // Adding comes first so that an inherited implementation stays untouched in its superclass;
    // only a refused add replaces the entry.
    if (!table.addMethod(className, selector, own))
        table.replaceImplementation(className, selector, implementation);
}

std::string DeclareRuntimeClass(const std::string& name, const std::string& superclass)
{
    hostos::MethodTable& table = hostos::MethodTable::shared();
    if (!table.isDeclared(name))
        table.declareClass(name, superclass);
    return name;
}
