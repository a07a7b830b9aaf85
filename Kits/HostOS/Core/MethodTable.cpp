/*
 * Keeps a map from class name to superclass name and own methods, guarded by one mutex. Lookups
 * resolve the superclass chain by name at call time, while adding and replacing touch just the
 * named class's own table. A class must be declared before methods can be added to it.
 */
#include "Kits/HostOS/Core/MethodTable.h"

#include <map>
#include <mutex>

namespace hostos {

struct MethodTable::State {
  struct Class {
    std::string superclass;
    std::map<std::string, Method> methods;
  };
  mutable std::mutex mutex;
  std::map<std::string, Class> classes;
};

MethodTable::MethodTable() : state_(std::make_unique<State>()) {}
MethodTable::~MethodTable() = default;

MethodTable& MethodTable::shared() {
  static MethodTable table;
  return table;
}

void MethodTable::declareClass(const std::string& name, const std::string& superclass) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Indexing creates the entry on first declaration and finds the existing one later, so its
  // methods stay when the superclass changes.
  state_->classes[name].superclass = superclass;
}

bool MethodTable::isDeclared(const std::string& name) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->classes.count(name) != 0;
}

std::string MethodTable::superclassOf(const std::string& name) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto found = state_->classes.find(name);
  return found == state_->classes.end() ? std::string() : found->second.superclass;
}

bool MethodTable::lookup(const std::string& className, const std::string& selector, Method& method) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // A chain is at most as long as the number of classes (a cycle ends the walk).
  std::string name = className;
  // With two classes that name each other, the walk visits steps 0, 1 and 2 and then gives up.
  for (size_t steps = 0; !name.empty() && steps <= state_->classes.size(); ++steps) {
    auto found = state_->classes.find(name);
    // A superclass may be named before it is declared; until then the chain ends here as a miss.
    if (found == state_->classes.end()) return false;
    auto own = found->second.methods.find(selector);
    if (own != found->second.methods.end()) {
      // Copied under the lock, so a later replacement does not alter what the caller holds.
      method = own->second;
      return true;
    }
    name = found->second.superclass;
  }
  return false;
}

bool MethodTable::addMethod(const std::string& className, const std::string& selector, const Method& method) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto found = state_->classes.find(className);
  if (found == state_->classes.end()) return false;
  // emplace leaves an existing entry alone and reports false, which keeps the first
  // implementation.
  return found->second.methods.emplace(selector, method).second;
}

bool MethodTable::replaceImplementation(const std::string& className, const std::string& selector,
                                        const std::any& implementation) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto found = state_->classes.find(className);
  if (found == state_->classes.end()) return false;
  auto own = found->second.methods.find(selector);
  if (own == found->second.methods.end()) return false;
  own->second.implementation = implementation;
  return true;
}

}  // namespace hostos
