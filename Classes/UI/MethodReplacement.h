#pragma once
// Giving a class its own implementation of an instance method at run time,
// over the object runtime's method table (Kits/HostOS/Core/MethodTable.h),
// and calling the implementation a class inherits. The orientation code
// installs the view controllers' rotation handlers with it.
// Threading: main thread only.
#include <any>
#include <string>
#include <utility>

#include "Kits/HostOS/Core/MethodTable.h"

// The class answers `selector` with `implementation` (a function pointer of
// the method's own type), its superclasses and their other subclasses keep
// theirs. The method must exist in the class or a superclass: a missing one
// is a programming error that stops the process (assertion "m").
void ObjCSetKnownInstanceMethod(const std::string& className, const std::string& selector,
                                const std::any& implementation);

// Declares `name` under `superclass` unless it is known already; answers `name`.
std::string DeclareRuntimeClass(const std::string& name, const std::string& superclass);

// Calls what `definingClass` inherits for `selector` (the superclass's
// implementation), when there is one of type `Implementation`.
template <class Implementation, class Self, class... Arguments>
void CallInheritedMethod(const std::string& definingClass, const char* selector, Self& self, Arguments&&... arguments)
{
    hostos::MethodTable& table = hostos::MethodTable::shared();
    if (Implementation* inherited = table.implementation<Implementation>(table.superclassOf(definingClass), selector))
        inherited(self, std::forward<Arguments>(arguments)...);
}
