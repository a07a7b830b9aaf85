/*
 * Turns the handlers that classes register one by one into tables that tell whether a class
 * receives a message and that call its handler. CreateMessageHandler numbers the messages first,
 * because a registration stores its handler under the message's number. Registrations then gather
 * in a separate list, which InitializeMessageForwarders completes with inherited handlers, copies
 * into the handler and empties. The bit table built at that point decides delivery, so until then
 * HasMessageCallback is false for every class.
 */
#include "Runtime/Objects/MessageHandler.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectLog.h"

MessageHandler* gMessageHandler = nullptr;

namespace
{
// Forwarders as classes register them, until InitializeMessageForwarders.
std::vector<MessageForwarder>* gRegisteredForwarders = nullptr;

std::vector<MessageForwarder>& RegisteredForwarders()
{
    if (!gRegisteredForwarders)
        gRegisteredForwarders = new std::vector<MessageForwarder>();
    return *gRegisteredForwarders;
}

int HighestComponentClassID()
{
    static int highest = -1;
    if (highest < 0)
    {
        std::vector<int> components;
        FindAllDerivedClasses(kClassID_Component, components, false);
        // The last ID is taken as the highest, which relies on FindAllDerivedClasses filling the
        // list in ascending order. The result is kept, so component classes added after the first
        // call do not change it.
        highest = components.empty() ? 0 : components.back();
    }
    return highest;
}

void EnsureForwarderCount(std::vector<MessageForwarder>& forwarders, size_t count)
{
    if (forwarders.size() < count)
        forwarders.resize(count);
}

// Copies the base's handlers where the class has none, and its general
// handler when the class has none (the can-handle function stays).
void MergeBaseForwarder(MessageForwarder& into, const MessageForwarder& base)
{
    if (into.handlers.size() < base.handlers.size())
    {
        into.handlers.resize(base.handlers.size(), nullptr);
        // The same message ID indexes both vectors, so they must keep the same length. A class
        // with 2 slots under a base with 5 goes to 5, the new ones null and open to the base's
        // handlers.
        into.parameterTypes.resize(base.handlers.size(), 0);
    }
    for (size_t m = 0; m < base.handlers.size(); ++m)
    {
        if (!into.handlers[m] && base.handlers[m])
        {
            into.handlers[m] = base.handlers[m];
            into.parameterTypes[m] = base.parameterTypes[m];
        }
    }
    if (!into.generalHandler)
        into.generalHandler = base.generalHandler;
}
}

MessageData MessageData::Int(int value)
{
    MessageData message;
    message.type = kMessageParameterInt;
    message.data.intValue = value;
    return message;
}

MessageData MessageData::ObjectOfClass(Object* object, int classID)
{
    MessageData message;
    message.type = classID;
    message.data.object = object;
    return message;
}

MessageCallback MessageForwarder::HandlerFor(int messageID) const
{
    if (messageID >= 0 && size_t(messageID) < handlers.size() && handlers[messageID])
        return handlers[messageID];
    return generalHandler;
}

void MessageHandler::SetMessageEnabled(int classID, int messageID, bool enabled)
{
    if (classID < 0 || classID >= m_ClassCount || messageID < 0 || messageID >= m_MessageCount)
        return;
    // Rows are messages and columns are classes. With 10 classes, message 3 and class 4 give bit
    // 34, which is bit 2 of word 1.
    size_t bit = size_t(messageID) * m_ClassCount + classID;
    // HandleMessage calls what HandlerFor returns without checking it, so a bit may be set only
    // where a handler exists.
    if (enabled && m_Forwarders[classID].HandlerFor(messageID))
        m_Supported[bit >> 5] |= 1u << (bit & 31);
    else if (!enabled)
        m_Supported[bit >> 5] &= ~(1u << (bit & 31));
}

bool MessageHandler::HasRegisteredMessageCallback(int classID, int messageID) const
{
    return classID >= 0 && classID < m_ClassCount && messageID >= 0 && messageID < m_MessageCount &&
           m_Forwarders[classID].HandlerFor(messageID) != nullptr;
}

void MessageHandler::HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const
{
    m_Forwarders[classID].HandlerFor(messageID)(receiver, messageID, data);
}

bool MessageHandler::ForwarderWillHandle(Object* receiver, int classID, int messageID) const
{
    const MessageForwarder& forwarder = m_Forwarders[classID];
    // Reached only when the message's bit is set, so messageID is in range. A specific handler
    // settles the answer; otherwise canHandle decides, with an empty payload since nothing is
    // being sent, and a class without that function answers false.
    if (size_t(messageID) < forwarder.handlers.size() && forwarder.handlers[messageID])
        return true;
    MessageData empty;
    return forwarder.canHandle && forwarder.canHandle(receiver, messageID, empty);
}

int MessageHandler::MessageNameToID(const std::string& name) const
{
    auto found = m_NameToID.find(name);
    return found == m_NameToID.end() ? -1 : found->second;
}

void MessageHandler::RegisterMessages(MessageIdentifier* const* identifiers, int count)
{
    std::map<std::string, MessageIdentifier> byName;  // byte-wise order
    for (int i = 0; i < count; ++i)
    {
        const MessageIdentifier& message = *identifiers[i];
        if (message.options & kNotEnteredInHandler)
            continue;
        // The first definition of a name stays and later ones are only compared with it. A
        // difference is logged but does not stop the registration.
        auto [existing, inserted] = byName.emplace(message.name, message);
        if (inserted)
            continue;
        const MessageIdentifier& first = existing->second;
        const char* firstClass = first.parameterClassName ? first.parameterClassName : "";
        const char* thisClass = message.parameterClassName ? message.parameterClassName : "";
        if (first.parameterType != message.parameterType || std::strcmp(firstClass, thisClass) != 0)
        {
            ObjectLogError(std::string("There are conflicting definitions of the message: ") + message.name +
                           ". The parameter of one message has to be the same across all definitions of that message.");
        }
        if (first.options != message.options)
            ObjectLogError(std::string("There are conflicting options of the message: ") + message.name);
    }

    m_Messages.clear();
    m_NameToID.clear();
    for (auto& [name, message] : byName)
    {
        // IDs run from 0 without gaps, so they index m_Messages directly. In the declared list
        // ForceRecreateCollider sorts before the On names and gets 0, then OnAnimatorIK gets 1.
        message.messageID = int(m_Messages.size());
        m_NameToID[name] = message.messageID;
        m_Messages.push_back(message);
    }
    m_MessageCount = int(m_Messages.size());

    // Writes the IDs back into the global identifiers, where RegisterMessageCallback reads them.
    // OnDestroyedComponent, which is not entered, stays at -1.
    for (int i = 0; i < count; ++i)
    {
        auto found = m_NameToID.find(identifiers[i]->name);
        if (found != m_NameToID.end())
            identifiers[i]->messageID = found->second;
    }
}

void MessageHandler::FinishForwarders(std::vector<MessageForwarder>& registered)
{
    std::vector<int> classes;
    FindAllDerivedClasses(kClassID_Object, classes, false);
    EnsureForwarderCount(registered, classes.empty() ? 0 : size_t(classes.back()) + 1);

    // The order of the classes does not matter: merging fills empty slots only, so a base gives
    // the same result whether or not it has already taken over handlers from its own bases.
    for (int classID : classes)
    {
        // Nearer bases first, so their handlers win; Object contributes none.
        for (int base = GetBaseClassID(classID); base != kClassID_Object; base = GetBaseClassID(base))
            MergeBaseForwarder(registered[classID], registered[base]);
    }

    m_Forwarders = registered;
    m_ClassCount = int(m_Forwarders.size());
    // Rounds up to whole 32-bit words: 3 messages and 11 classes need 33 bits, and (33 + 31) / 32
    // gives 2 words.
    m_Supported.assign((size_t(m_MessageCount) * m_ClassCount + 31) / 32, 0u);
    for (int classID = 0; classID < m_ClassCount; ++classID)
    {
        const MessageForwarder& forwarder = m_Forwarders[classID];
        for (int messageID = 0; messageID < m_MessageCount; ++messageID)
        {
            const MessageIdentifier& message = m_Messages[messageID];
            bool specific = size_t(messageID) < forwarder.handlers.size() && forwarder.handlers[messageID];
            // A general handler counts only for messages that scripts may receive: it gets
            // OnPreCull with options 5, but not OnTransformChanged with options 0.
            bool handled = specific || (forwarder.generalHandler && (message.options & kScriptsMayReceive));
            int registeredType = specific ? forwarder.parameterTypes[messageID] : 0;
            // A registered type of 0 accepts any parameter. On a mismatch the bit stays clear, so
            // HasMessageCallback answers false for this pair.
            if (handled && registeredType != 0 && registeredType != message.parameterType)
            {
                ObjectLogError(ObjectFormat("The message: %s in the class with classID: %d uses a parameter type that is "
                                            "different from the message's parameter type: %d != %d.",
                                            message.name, classID, registeredType, message.parameterType));
                handled = false;
            }
            if (handled)
            {
                size_t bit = size_t(messageID) * m_ClassCount + classID;
                m_Supported[bit >> 5] |= 1u << (bit & 31);
            }
        }
    }
    registered.clear();
}

void CreateMessageHandler()
{
    delete gMessageHandler;
    gMessageHandler = new MessageHandler();
    RegisteredForwarders();
    int count = 0;
    MessageIdentifier* const* identifiers = GetAllMessageIdentifiers(count);
    gMessageHandler->RegisterMessages(identifiers, count);
}

void RegisterMessageCallback(int classID, const MessageIdentifier& message, MessageCallback handler, int parameterType)
{
    // IDs come from RegisterMessages, so a registration made before CreateMessageHandler is
    // dropped here too.
    if (message.messageID < 0)
        return;  // not entered in the handler: it can never be sent
    std::vector<MessageForwarder>& forwarders = RegisteredForwarders();
    // Makes room up to the highest component ID at once, so that registering components one after
    // another does not grow the list each time. The reference below is taken afterwards because
    // growing can move the elements.
    EnsureForwarderCount(forwarders, size_t(std::max(classID, HighestComponentClassID())) + 1);
    MessageForwarder& forwarder = forwarders[classID];
    if (forwarder.handlers.size() < size_t(message.messageID) + 1)
    {
        forwarder.handlers.resize(size_t(message.messageID) + 1, nullptr);
        forwarder.parameterTypes.resize(size_t(message.messageID) + 1, 0);
    }
    forwarder.handlers[message.messageID] = handler;
    forwarder.parameterTypes[message.messageID] = parameterType;
}

void RegisterAllMessagesHandler(int classID, MessageCallback generalHandler, CanHandleMessageCallback canHandle)
{
    std::vector<MessageForwarder>& forwarders = RegisteredForwarders();
    EnsureForwarderCount(forwarders, size_t(std::max(classID, HighestComponentClassID())) + 1);
    forwarders[classID].generalHandler = generalHandler;
    forwarders[classID].canHandle = canHandle;
}

void InitializeMessageForwarders()
{
    // Must follow CreateMessageHandler and the class registrations: the list is used up here, and
    // the bit table is sized from the messages known by now.
    GetMessageHandler().FinishForwarders(RegisteredForwarders());
}

MessageHandler& EmptyMessageHandler()
{
    // Has zero classes and zero messages, so each bit test and name lookup on it misses.
    static MessageHandler empty;
    return empty;
}

void CleanupMessageHandler()
{
    delete gMessageHandler;
    gMessageHandler = nullptr;
    delete gRegisteredForwarders;
    gRegisteredForwarders = nullptr;
}
