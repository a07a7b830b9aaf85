#pragma once
// Commands: the changes a host asks of an update manager. They are queued
// and run in queue order by the manager's worker (at once when the manager
// is unthreaded), each under the manager's state lock.
//
// SetParameterCommand gives one system or probe set a value through one of
// its setters; a GUID that names no object of that kind does nothing.
//
// Ownership: a command handed to UpdateManager::EnqueueCommand belongs to
// the manager, which destroys it after it ran (kit allocator).
#include <utility>

#include "Kits/GI/Types.h"

namespace kgi
{
class UpdateManager;
class BaseSystem;
class BaseProbeSet;

class Command
{
public:
  virtual ~Command() = default;
  virtual void Execute(UpdateManager& manager) = 0;
};

// The object of kind Object with that GUID among the manager's added
// objects, or null. Defined for BaseSystem and BaseProbeSet.
template<class Object>
Object* FindAddedObject(UpdateManager& manager, const Guid& guid);
template<>
BaseSystem* FindAddedObject<BaseSystem>(UpdateManager& manager, const Guid& guid);
template<>
BaseProbeSet* FindAddedObject<BaseProbeSet>(UpdateManager& manager, const Guid& guid);

template<class Object, class Value>
class SetParameterCommand : public Command
{
public:
  using Setter = void (Object::*)(const Value&);

  SetParameterCommand(const Guid& target, Setter setter, const Value& value)
      : m_Target(target), m_Setter(setter), m_Value(value)
  {
  }

  void Execute(UpdateManager& manager) override
  {
    if (Object* object = FindAddedObject<Object>(manager, m_Target))
      (object->*m_Setter)(m_Value);
  }

private:
  Guid m_Target;
  Setter m_Setter;
  Value m_Value;
};

// A command that runs a callable; how the manager queues its own operations.
template<class Function>
class FunctionCommand : public Command
{
public:
  explicit FunctionCommand(Function function) : m_Function(std::move(function)) {}
  void Execute(UpdateManager& manager) override { m_Function(manager); }

private:
  Function m_Function;
};
} // namespace kgi
