#pragma once
// Delivery of messages to components. Classes register a handler per message
// during their initialise callbacks; the script component registers one
// general handler that reaches script methods by name. At graphics start-up
// handlers are inherited down the class tree and folded into a bit table
// (message x class) so that delivery is one bit test and one call.
//
// Threading: built on the main thread during start-up; read-only afterwards.
// The handler is one global record (CreateMessageHandler .. CleanupMessageHandler).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Objects/MessageIdentifiers.h"

class Object;

// The payload of a message.
struct MessageData
{
    int type = kMessageParameterNone;  // parameter type of what follows
    union
    {
        int64_t raw;
        int intValue;
        bool boolValue;
        float floatValue;
        Object* object;
        void* record;  // a record of a parameter type such as 100006 (AnimatorMoveData)
    } data = {0};
    void* managedObject = nullptr;  // for kMessageParameterManagedObject

    static MessageData Int(int value);
    static MessageData ObjectOfClass(Object* object, int classID);
};

typedef void (*MessageCallback)(Object* receiver, int messageID, MessageData& data);
typedef bool (*CanHandleMessageCallback)(Object* receiver, int messageID, MessageData& data);

struct MessageForwarder
{
    std::vector<MessageCallback> handlers;  // by message ID; null where none
    std::vector<int> parameterTypes;        // by message ID; 0 accepts any
    MessageCallback generalHandler = nullptr;
    CanHandleMessageCallback canHandle = nullptr;

    MessageCallback HandlerFor(int messageID) const;
};

class MessageHandler
{
public:
    // One message's bits of the table, for asking the same message of many
    // classes in a row (a game object's components): the message is
    // checked and its row found once. It reads the live bits, so it sees
    // SetMessageEnabled at once; valid while the handler lives.
    class MessageRow
    {
    public:
        // Whether objects of classID handle the message.
        bool Has(int classID) const
        {
            if (uint32_t(classID) >= m_ClassCount)
                return false;
            const size_t bit = m_First + size_t(classID);
            return (m_Bits[bit >> 5] >> (bit & 31)) & 1u;
        }
        int GetMessageID() const { return m_MessageID; }

    private:
        friend class MessageHandler;
        const uint32_t* m_Bits = nullptr;
        size_t m_First = 0;        // the bit of class 0
        uint32_t m_ClassCount = 0; // 0 for a message out of range: no class has it
        int m_MessageID = -1;
    };
    MessageRow RowOf(int messageID) const
    {
        MessageRow row;
        row.m_MessageID = messageID;
        if (messageID >= 0 && messageID < m_MessageCount)
        {
            row.m_Bits = m_Supported.data();
            row.m_First = size_t(messageID) * m_ClassCount;
            row.m_ClassCount = uint32_t(m_ClassCount);
        }
        return row;
    }
    // Whether objects of classID handle the message (inline: every message
    // sent to a single object asks it).
    bool HasMessageCallback(int classID, int messageID) const { return RowOf(messageID).Has(classID); }
    // Sets or clears the class's bit of the message, so that a module can
    // silence a message for a class for a while. IDs out of range, and
    // setting the bit of a class without a handler, do nothing.
    void SetMessageEnabled(int classID, int messageID, bool enabled);
    // Whether the class has a handler for the message (its own or a general
    // one), whatever SetMessageEnabled left its bit at.
    bool HasRegisteredMessageCallback(int classID, int messageID) const;
    // Calls the specific handler of the class, else its general handler.
    void HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const;
    // The general handler's answer for a receiver; true for a specific handler.
    // Inline: a game object asks it of every component whenever its component
    // list changes, and most classes handle few messages.
    bool WillHandleMessage(Object* receiver, int classID, int messageID) const
    {
        return WillHandleMessage(receiver, classID, RowOf(messageID));
    }
    bool WillHandleMessage(Object* receiver, int classID, const MessageRow& row) const
    {
        return row.Has(classID) && ForwarderWillHandle(receiver, classID, row.GetMessageID());
    }

    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }
    const char* GetMessageName(int messageID) const { return m_Messages[messageID].name; }
    int GetParameterType(int messageID) const { return m_Messages[messageID].parameterType; }
    MessageIdentifier GetMessageIdentifier(int messageID) const { return m_Messages[messageID]; }
    int MessageNameToID(const std::string& name) const;  // -1 when unknown

    // Start-up steps (see CreateMessageHandler / InitializeMessageForwarders).
    void RegisterMessages(MessageIdentifier* const* identifiers, int count);
    void FinishForwarders(std::vector<MessageForwarder>& registered);

private:
    // WillHandleMessage past the bit test.
    bool ForwarderWillHandle(Object* receiver, int classID, int messageID) const;

    std::vector<uint32_t> m_Supported;  // bit (messageID * classCount + classID)
    std::vector<MessageForwarder> m_Forwarders;
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    std::vector<MessageIdentifier> m_Messages;  // by message ID
    std::map<std::string, int> m_NameToID;
};

// Engine start-up: create the handler and assign the message IDs.
void CreateMessageHandler();
// Called from class initialise callbacks.
void RegisterMessageCallback(int classID, const MessageIdentifier& message, MessageCallback handler,
                             int parameterType);
void RegisterAllMessagesHandler(int classID, MessageCallback generalHandler, CanHandleMessageCallback canHandle);
// Graphics start-up: inherit handlers and build the bit table.
void InitializeMessageForwarders();
// Inline: every message sent starts here. Before the handler exists (and
// after its clean-up) messages reach nobody: an empty handler answers.
extern MessageHandler* gMessageHandler;
MessageHandler& EmptyMessageHandler();
inline MessageHandler& GetMessageHandler()
{
    return gMessageHandler ? *gMessageHandler : EmptyMessageHandler();
}
// Frees the handler and the registration table.
void CleanupMessageHandler();

// Typed registration helper: the handler receives the receiver as T.
template<class T, void (T::*Method)(MessageData&)>
void RegisterMessageMethod(int classID, const MessageIdentifier& message, int parameterType)
{
    RegisterMessageCallback(classID, message,
                            [](Object* receiver, int, MessageData& data) { (static_cast<T*>(receiver)->*Method)(data); },
                            parameterType);
}
