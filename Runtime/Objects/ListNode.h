#pragma once
// An intrusive, circular, doubly linked list. A ListNode is embedded in the
// object that joins a list and knows its owner; a List is a sentinel head.
// Linking and unlinking are constant-time and allocate nothing, so members
// may join and leave lists while a list is being walked (see the walkers).
// A node is in at most one list; unlinked nodes have null links.
// Threading: none; each list belongs to one thread (the main thread).

template<class T>
class ListNode
{
public:
    explicit ListNode(T* owner = nullptr) : m_Owner(owner) {}
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;
    ~ListNode() { RemoveFromList(); }

    T* GetData() const { return m_Owner; }
    void SetData(T* owner) { m_Owner = owner; }
    bool IsInList() const { return m_Prev != nullptr; }
    ListNode* GetNext() const { return m_Next; }
    ListNode* GetPrev() const { return m_Prev; }

    void RemoveFromList()
    {
        if (!IsInList())
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }

    // Links this node before `position` (after unlinking it from any list).
    void InsertBefore(ListNode& position)
    {
        RemoveFromList();
        m_Prev = position.m_Prev;
        m_Next = &position;
        m_Prev->m_Next = this;
        position.m_Prev = this;
    }

private:
    template<class> friend class List;
    ListNode* m_Prev = nullptr;
    ListNode* m_Next = nullptr;
    T* m_Owner;
};

template<class T>
class List
{
public:
    typedef ListNode<T> Node;

    List() { m_Head.m_Prev = m_Head.m_Next = &m_Head; }
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() { clear(); }

    bool empty() const { return m_Head.m_Next == &m_Head; }
    Node* front() const { return empty() ? nullptr : m_Head.m_Next; }
    Node* end() { return &m_Head; }
    void push_back(Node& node) { node.InsertBefore(m_Head); }
    // Moves the node (from any list, this one included) to the front.
    void push_front(Node& node)
    {
        node.RemoveFromList();
        node.InsertBefore(*m_Head.m_Next);
    }

    // Unlinks every node.
    void clear()
    {
        while (!empty())
            m_Head.m_Next->RemoveFromList();
    }

    // Moves all nodes of `other`, in order, to the end of this list.
    void splice_back(List& other)
    {
        if (other.empty())
            return;
        Node* first = other.m_Head.m_Next;
        Node* last = other.m_Head.m_Prev;
        other.m_Head.m_Prev = other.m_Head.m_Next = &other.m_Head;
        first->m_Prev = m_Head.m_Prev;
        m_Head.m_Prev->m_Next = first;
        last->m_Next = &m_Head;
        m_Head.m_Prev = last;
    }

    size_t size_slow() const
    {
        size_t count = 0;
        for (const Node* node = m_Head.m_Next; node != &m_Head; node = node->m_Next)
            ++count;
        return count;
    }

private:
    Node m_Head;
};
