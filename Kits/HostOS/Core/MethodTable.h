#pragma once
// The object runtime's instance methods that a class may replace at run time.
// Classes are known by name, each with its superclass (empty for a root
// class); every class has its own table of methods keyed by selector name,
// and a lookup walks from a class up its superclass chain, so a method set
// on one class is seen by its subclasses and never by its superclass or its
// siblings. An implementation is a plain function pointer taking the
// receiver first; it is stored with its type encoding (the pointer's type
// name), and a typed lookup with another signature finds nothing.
// Declarations and replacements happen on the main thread; lookups from any
// thread (the table is guarded by a mutex; implementations are never freed).
#include <any>
#include <memory>
#include <string>
#include <typeinfo>

namespace hostos {

struct Method {
  std::string typeEncoding;
  std::any implementation;  // a function pointer whose type name is `typeEncoding`
};

template <class Function>
Method makeMethod(Function* implementation) {
  return Method{typeid(Function*).name(), std::any(implementation)};
}

class MethodTable {
 public:
  static MethodTable& shared();

  // Declares `name` under `superclass`; declaring again keeps its methods
  // and changes its superclass.
  void declareClass(const std::string& name, const std::string& superclass);
  bool isDeclared(const std::string& name) const;
  // Empty for a root class or an undeclared one.
  std::string superclassOf(const std::string& name) const;

  // The method found from `className` up its chain, copied; false when none.
  bool lookup(const std::string& className, const std::string& selector, Method& method) const;
  // Enters the method in the class's own table. False (nothing changed) when
  // the class defines the selector itself already or is not declared.
  bool addMethod(const std::string& className, const std::string& selector, const Method& method);
  // Sets the class's own implementation, keeping the type encoding it had;
  // false when the class does not define the selector itself.
  bool replaceImplementation(const std::string& className, const std::string& selector, const std::any& implementation);

  // The implementation along the chain when it has exactly the type `Function*`.
  template <class Function>
  Function* implementation(const std::string& className, const std::string& selector) const {
    Method method;
    if (!lookup(className, selector, method)) return nullptr;
    Function* const* typed = std::any_cast<Function*>(&method.implementation);
    return typed ? *typed : nullptr;
  }

  MethodTable();
  ~MethodTable();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace hostos
