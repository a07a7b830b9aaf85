#pragma once
// Classes looked up by name at run time: each base type has its own registry
// of named factories for itself and its subclasses, so "is this name a
// subclass of Base" is "is it registered here". Registration happens from
// static initialisers or at start-up; lookups from any thread afterwards.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace hostos {

template <class Base>
class ClassRegistry {
 public:
  using Factory = std::function<std::shared_ptr<Base>()>;

  static ClassRegistry& instance() {
    static ClassRegistry registry;
    return registry;
  }

  void add(const std::string& name, Factory factory) {
    std::lock_guard<std::mutex> lock(mutex_);
    factories_[name] = std::move(factory);
  }
  bool contains(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return factories_.count(name) != 0;
  }
  // A new instance of the named class, or null when the name is unknown here.
  std::shared_ptr<Base> create(const std::string& name) const {
    Factory factory;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto found = factories_.find(name);
      if (found == factories_.end()) return nullptr;
      factory = found->second;
    }
    return factory();
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Factory> factories_;
};

// Registers `Derived` under `name` in the registry of `Base`:
//   static hostos::RegisterClass<MyDelegate, hostos::ApplicationDelegate> reg("MyDelegate");
template <class Derived, class Base>
struct RegisterClass {
  explicit RegisterClass(const std::string& name) {
    ClassRegistry<Base>::instance().add(name, [] { return std::make_shared<Derived>(); });
  }
};

}  // namespace hostos
