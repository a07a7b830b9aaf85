#pragma once
// The objects that use a shared resource (a mesh, a sprite) and must hear
// when it goes away or changes: each user embeds a ResourceUserNode and
// links it into the resource's ResourceUserList. Intrusive and
// allocation-free; a node is in at most one list and leaves it when
// destroyed. Main thread only.
#include "Runtime/Objects/ListNode.h"

class ResourceUser
{
public:
  virtual ~ResourceUser() = default;
  // The resource is being destroyed: drop every pointer into it.
  virtual void OnResourceUnloaded() {}
  // The resource's data changed: refresh what was derived from it.
  virtual void OnResourceChanged() {}
};

using ResourceUserNode = ListNode<ResourceUser>;

class ResourceUserList
{
public:
  enum NotifyMode
  {
    kNotifyUnloaded = 0,
    kNotifyChanged = 1,
  };

  void Add(ResourceUserNode& node) { m_Users.push_back(node); }
  bool IsEmpty() const { return m_Users.empty(); }

  // Tells every user (unloaded or changed), then unlinks them all: the list
  // is empty afterwards. A user may unlink itself or others meanwhile.
  void NotifyAndClear(int mode)
  {
    while (!m_Users.empty())
    {
      ResourceUserNode* node = m_Users.front();
      node->RemoveFromList();
      if (mode == kNotifyUnloaded)
        node->GetData()->OnResourceUnloaded();
      else
        node->GetData()->OnResourceChanged();
    }
  }

private:
  List<ResourceUser> m_Users;
};
