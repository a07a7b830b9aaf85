/*
 * Keeps one observed component in step across the network. Going out, SendState picks the
 * recipients, splits them into those owed an initial state and those owed an update, and PackState
 * writes the header before SerializeObserved adds the component's values. Coming in, UnpackState
 * runs the same SerializeObserved with a reading packer, which keeps the field order equal on both
 * sides. Under delta compression each side stores the last state as the baseline for the next
 * update, so an initial state has to come first. Per-slot sets record who was sent that state and
 * who is in scope.
 */
#include "Runtime/Network/NetworkView.h"

#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScripting.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
constexpr float kPositionThreshold = 1e-5f;
constexpr float kRotationThreshold = 1e-4f;
constexpr float kScaleThreshold = 1e-5f;

const char* OnOff(bool on)
{
    return on ? "on" : "off";
}

// An ID that no form of the wire holds names no view in a message: state
// sent without it could not be told apart from any other view's.
void ReportUnsendableViewID(const NetworkView& view, const NetworkViewID& viewID, const char* consequence)
{
    ObjectLogError(ObjectFormat("The view ID '%s' is too large for a network message; %s.",
                                NetworkViewIDToString(viewID).c_str(), consequence),
                   view.GetInstanceID());
}
}

void NetworkView::RegisterClass()
{
    RegisterClassAfterBase<NetworkView, Behaviour>("NetworkView", false);
}

template<class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(NetworkView)

void NetworkView::ResetToDefaults()
{
    m_StateSynchronization = kSyncReliableDeltaCompressed;
    // Only an empty reference is filled, so a reset keeps a component that was chosen earlier. A
    // view without a game object stays without an observed component.
    if (m_Observed.Resolve() == nullptr && GetGameObject() != nullptr)
        m_Observed = GetGameObject()->QueryComponentExact(Transform::kClassID);
}

void NetworkView::CleanupBeforeDestroy()
{
    // This runs whether or not the view is linked, because AwakeAfterLoad adds it to the manager's
    // list of all views even if it is never enabled. Skipping it would leave the manager with a
    // pointer to a destroyed view.
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->UnregisterView(*this);
    m_Linked = false;
    Behaviour::CleanupBeforeDestroy();
}

void NetworkView::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    manager->AddToAllViews(*this);
    // A scene view read from a file takes the prefix of the manager's current level. This has to
    // happen before the size check below, which must judge the ID that will really be sent.
    if ((mode & kDidLoadFromFile) == kDidLoadFromFile && m_ViewID.IsScene())
        m_ViewID.levelPrefix = static_cast<uint32_t>(manager->GetLevelPrefix());
    if (!NetworkViewIDFits(m_ViewID))
        ReportUnsendableViewID(*this, m_ViewID, "the view sends no state");
}

void NetworkView::AddToManager()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
    {
        // A view whose synchronisation is off is linked too, but with false as the second
        // argument. m_Linked remembers the link so that RemoveFromManager undoes it once at most.
        manager->LinkView(*this, m_StateSynchronization != kSyncOff);
        m_Linked = true;
    }
}

void NetworkView::RemoveFromManager()
{
    if (NetworkManager* manager = GetNetworkManagerPtr(); manager && m_Linked)
        manager->UnlinkView(*this);
    m_Linked = false;
}

// Changes the ID and, with a manager present, works out the owner's address from it. An ID that
// does not fit a message is refused before anything changes, so on false the old ID, owner and
// scope still hold.
bool NetworkView::SetViewID(const NetworkViewID& viewID)
{
    if (!NetworkViewIDFits(viewID))
    {
        const std::string kept = ObjectFormat("the view keeps '%s'", NetworkViewIDToString(m_ViewID).c_str());
        ReportUnsendableViewID(*this, viewID, kept.c_str());
        return false;
    }
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
    {
        // Without a manager there is no peer or player to look up, so only the ID is stored.
        m_ViewID = viewID;
        return true;
    }
    manager->LogDetail(this, "Assigning a view ID: old view ID '%s', new view ID '%s'\n",
                       NetworkViewIDToString(m_ViewID).c_str(), NetworkViewIDToString(viewID).c_str());
    // The owner is this peer, or on the server whichever player the ID was allocated to. A client
    // does not look up the address of another owner and stores the empty address.
    if (manager->IsViewIDMine(viewID))
        m_OwnerAddress = manager->GetPeer().GetOwnAddress();
    else if (manager->IsServer())
        m_OwnerAddress = manager->GetPlayerAddress(manager->GetViewIDAllocator().FindOwner(viewID));
    else
        m_OwnerAddress = net::SystemAddress{0, 0};
    // Slots added here start in scope, while existing entries keep their value: growing from 2 to
    // 4 leaves slots 0 and 1 alone and puts 2 and 3 in scope.
    m_Scope.resize(manager->GetPlayerSlotCount(), true);
    m_ViewID = viewID;
    return true;
}

void NetworkView::SetScope(int slot, bool inScope)
{
    if (slot < 0)
        return;
    const NetworkManager* manager = GetNetworkManagerPtr();
    const bool inside = static_cast<size_t>(slot) < m_Scope.size();
    // Slots skipped by the growth are filled as out of scope: setting slot 5 on a set of size 2
    // leaves 2, 3 and 4 out. The flag above is taken before the resize because the log text
    // depends on it.
    if (!inside)
        m_Scope.resize(static_cast<size_t>(slot) + 1, false);
    m_Scope[static_cast<size_t>(slot)] = inScope;
    if (manager)
        manager->LogInfo(this, inside ? "Scope index %d is now %s scope for %s" : "New scope index %d is now %s scope for %s",
                         slot, inScope ? "in" : "out of", NetworkViewIDToString(m_ViewID).c_str());
}

// Not a pure query: a slot beyond the set is put in scope and stored, so asking about it can grow
// the set.
bool NetworkView::IsInScope(int slot)
{
    if (slot < 0)
        return false;
    if (static_cast<size_t>(slot) >= m_Scope.size())
    {
        SetScope(slot, true);
        return true;
    }
    return m_Scope[static_cast<size_t>(slot)];
}

void NetworkView::SetInitialStateSent(int slot, bool sent)
{
    if (slot < 0)
        return;
    if (static_cast<size_t>(slot) < m_InitialStateSent.size())
    {
        m_InitialStateSent[static_cast<size_t>(slot)] = sent;
        if (const NetworkManager* manager = GetNetworkManagerPtr())
            manager->LogInfo(this, "Initial state being sent to index %d", slot);
        return;
    }
    // A slot beyond the set already counts as not sent in SendState, so clearing it needs no
    // entry.
    if (!sent)
        return;
    m_InitialStateSent.resize(static_cast<size_t>(slot) + 1, false);
    m_InitialStateSent[static_cast<size_t>(slot)] = true;
}

// Forgets who was sent the initial state, so every player is owed it again, and forgets the owner.
// The scope set and the view ID stay.
void NetworkView::ResetNetworkState()
{
    m_InitialStateSent.clear();
    m_OwnerAddress = net::SystemAddress{0, 0};
}

void NetworkView::OnSlotAcquired(int slot)
{
    // The slot may still carry the flag of an earlier player. Left set, it would give the new
    // player updates without an initial state, which UnpackState ignores under delta compression.
    SetInitialStateSent(slot, false);
    SetScope(slot, true);
}

void NetworkView::SendState()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    // The address means opposite things in the two cases. A server passes the owner as the one to
    // leave out: with players A, B and C and owner B, the state goes to A and C. A client passes
    // the server as the destination.
    if (manager->IsServer())
        SendState(m_OwnerAddress, true);
    else
        SendState(manager->GetServerAddress(), false);
}

// Sends the current state to the chosen players in at most two packings, one for those who already
// had an initial state and one for those who did not. With broadcast the address is excluded;
// without it, the address is the only match.
void NetworkView::SendState(const net::SystemAddress& address, bool broadcast)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // An ID too large to send was reported when the view got it.
    if (manager == nullptr || !NetworkViewIDFits(m_ViewID))
        return;
    const std::vector<NetworkPlayerRecord> players = manager->GetPlayers();
    std::vector<NetworkPlayerRecord> updates, initials;
    const uint32_t groupBit = GroupBit(m_Group);
    for (const NetworkPlayerRecord& player : players)
    {
        const bool matches = broadcast ? player.address != address : player.address == address;
        // On a client neither the address nor the sending groups are tested; scope still applies.
        const bool candidate = manager->IsClient() || (matches && (player.sendingGroups & groupBit) != 0);
        if (!candidate || !IsInScope(player.slot))
            continue;
        // The flag must be read before it is set below, or every player would land among the
        // updates and no initial state would go out.
        const bool sent = static_cast<size_t>(player.slot) < m_InitialStateSent.size() &&
                          m_InitialStateSent[static_cast<size_t>(player.slot)];
        (sent ? updates : initials).push_back(player);
        SetInitialStateSent(player.slot, true);
    }
    const std::string id = NetworkViewIDToString(m_ViewID);
    // Updates go before initial states because both replace m_LastSentState. If slots 1 and 2 are
    // up to date and slot 3 is new, the update for 1 and 2 must be packed against the old
    // baseline. Were slot 3 served first, the baseline would already equal the current state and
    // the change would be lost for 1 and 2.
    if (!updates.empty())
    {
        net::BitStream stream;
        std::vector<uint8_t> next;
        const bool delta = IsDeltaCompressed();
        const bool changed = PackState(stream, delta ? &next : nullptr, m_LastSentState.data(), m_LastSentState.size(),
                                       NetworkManager::kStateUpdate);
        if (changed)
        {
            // Each delta builds on the one before, so none may be lost or reordered. Without delta
            // compression an update stands alone, and a lost one is made good by the next.
            SendPacked(stream, updates, delta ? net::kReliableOrdered : net::kUnreliableSequenced,
                       {"Failed to send state update", "Failed to send relayed state update",
                        "Sending state update relay message through proxy, destination is %s"});
            manager->LogDetail(this, "Sending generic state update, broadcast %s, view ID '%s'\n", OnOff(broadcast),
                               id.c_str());
            // The baseline moves only when an update went out. After an unchanged state the
            // receivers still hold the old one.
            m_LastSentState = std::move(next);
        }
    }
    if (!initials.empty())
    {
        net::BitStream stream;
        std::vector<uint8_t> next;
        const bool delta = IsDeltaCompressed();
        // An initial state is packed without a baseline, as the receiver has none yet, and is sent
        // reliably because later deltas start from it.
        PackState(stream, delta ? &next : nullptr, nullptr, 0, NetworkManager::kInitialState);
        SendPacked(stream, initials, net::kReliableOrdered,
                   {"Failed to send initial update", "Failed to send relayed initial update",
                    "Sending initial state relay message through proxy, destination is %s"});
        manager->LogDetail(this, "Sending generic initial state update, broadcast %s, view ID '%s'\n",
                           OnOff(broadcast), id.c_str());
        m_LastSentState = std::move(next);
    }
}

// Sends one packed stream to each player in turn. A failure is logged and does not stop the
// others. The manager is dereferenced without a check, so callers must have made sure that it
// exists.
void NetworkView::SendPacked(const net::BitStream& stream, const std::vector<NetworkPlayerRecord>& players,
                             net::PacketReliability reliability, const PackedTexts& texts)
{
    NetworkManager& manager = *GetNetworkManagerPtr();
    for (const NetworkPlayerRecord& player : players)
    {
        if (player.relayed)
            manager.LogDetail(this, texts.relayDetail, player.address.ToString().c_str());
        if (!manager.SendToPlayer(stream, player, reliability))
            manager.LogError(this, "%s", player.relayed ? texts.relayedFailure : texts.failure);
    }
}

// Writes one message: a proxy byte if a client uses the proxy, the timestamp marker and time, the
// identifier, the view ID and then the state. Returns whether there is a change worth sending;
// false also covers an ID that does not fit and a component that cannot be serialised.
bool NetworkView::PackState(net::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* baseline,
                            size_t baselineSize, uint8_t identifier)
{
    stream.Reset();
    if (const NetworkManager* manager = GetNetworkManagerPtr(); manager && manager->IsClient() && manager->m_UseProxy)
        stream.Write(static_cast<uint8_t>(NetworkManager::kProxyClientState));
    stream.Write(static_cast<uint8_t>(net::kIdTimestamp));
    stream.Write(net::Peer::GetTime());
    stream.Write(identifier);
    if (!NetworkViewIDWrite(m_ViewID, stream))
    {
        ReportUnsendableViewID(*this, m_ViewID, "no state is sent");
        stream.Reset();
        return false;
    }
    // A newState pointer selects delta packing: it collects the state that becomes the next
    // baseline, while the old baseline is only compared against. The final false makes the packer
    // write.
    StatePacker packer = newState ? StatePacker(stream, newState, baseline, baselineSize, false)
                                  : StatePacker(stream, false);
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    if (!SerializeObserved(packer, info))
    {
        const Object* observed = m_Observed.Resolve();
        if (const NetworkManager* manager = GetNetworkManagerPtr())
            manager->LogError(this, "Network View synchronization of  %s is not supported. Pack the state manually "
                                    "from a script.",
                              observed ? observed->GetClassName() : "null");
        return false;
    }
    return packer.HasChanged();
}

namespace
{
constexpr int kRigidbodyClassID = 54;
constexpr int kAnimationClassID = 111;
constexpr float kVelocityThreshold = 1e-5f;
constexpr float kAnimationThreshold = 0.01f;

// Moves position, rotation and both velocities through the physics module. Without that module it
// returns false, which callers report as an unsupported component.
bool SerializeRigidbody(Kyvex::Component& body, StatePacker& packer)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return false;
    RigidbodyState state;
    // When reading, the fields come from the packer, so the body is not queried.
    if (!packer.IsReading())
        physics->GetRigidbodyState(body, state);
    packer.Serialize(state.position, kPositionThreshold);
    packer.Serialize(state.rotation, kRotationThreshold);
    packer.Serialize(state.velocity, kVelocityThreshold);
    packer.Serialize(state.angularVelocity, kVelocityThreshold);
    // The body is changed only after all four values were read, so a message that ends early
    // cannot leave it half updated.
    if (packer.IsReading() && packer.IsOk())
        physics->SetRigidbodyState(body, state);
    return true;
}

// Uses local values, so the result on the other side depends on the parent there. When reading,
// the current values are the starting point and are replaced together, only if the whole message
// was readable.
void SerializeTransform(Transform& transform, StatePacker& packer)
{
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    packer.Serialize(position, kPositionThreshold);
    packer.Serialize(rotation, kRotationThreshold);
    packer.Serialize(scale, kScaleThreshold);
    if (packer.IsReading() && packer.IsOk())
        transform.SetLocalTRS(position, rotation, scale);
}

void SerializeAnimation(Kyvex::Component& animation, StatePacker& packer)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    if (provider == nullptr)
        return;
    // The count comes from the local component and is not sent, so both sides need the same number
    // of states. Three states make 3 x 3 = 9 values in a row; a receiver with two would stop after
    // six.
    const int count = provider->GetNetworkStateCount(animation);
    if (count <= 0)
        return;
    std::vector<NetworkAnimationState> states(static_cast<size_t>(count));
    if (!packer.IsReading())
        provider->GetNetworkStates(animation, states.data(), count);
    for (NetworkAnimationState& state : states)
    {
        // The field is passed as a plain flag and comes back as exactly 0 or 1, whatever non-zero
        // value it held.
        bool enabled = state.enabled != 0;
        packer.Serialize(enabled);
        state.enabled = enabled ? 1 : 0;
        packer.Serialize(state.weight, kAnimationThreshold);
        packer.Serialize(state.time, kAnimationThreshold);
    }
    if (packer.IsReading() && packer.IsOk())
        provider->SetNetworkStates(animation, states.data(), count);
}
}

// Chooses the serialiser by the kind of the observed component, for both directions. False means
// there is no component, its kind is not handled or physics is absent; a message that ends early
// is not reported here but through the packer's IsOk.
bool NetworkView::SerializeObserved(StatePacker& packer, const NetworkMessageInfo& info)
{
    Kyvex::Component* observed = m_Observed.Resolve();
    if (observed == nullptr)
        return false;
    if (observed->IsDerivedFromClassID(kClassID_MonoBehaviour))
    {
        // Without a scripting layer nothing is serialised, yet the component still counts as
        // supported.
        if (INetworkScripting* scripting = GetINetworkScripting())
            scripting->SerializeScript(*observed, packer, info);
        return true;
    }
    if (observed->IsDerivedFromClassID(kRigidbodyClassID))
        return SerializeRigidbody(*observed, packer);
    if (auto* transform = dynamic_cast<Transform*>(observed))
    {
        SerializeTransform(*transform, packer);
        return true;
    }
    if (observed->IsDerivedFromClassID(kAnimationClassID))
    {
        SerializeAnimation(*observed, packer);
        return true;
    }
    return false;
}

// Reads an arriving state into the observed component. The stream must stand just behind the view
// ID, where PackState began the state.
void NetworkView::UnpackState(net::BitStream& stream, const NetworkMessageInfo& info, uint8_t identifier)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    const std::string id = NetworkViewIDToString(m_ViewID);
    if (identifier == NetworkManager::kInitialState)
    {
        m_InitialStateReceived = true;
        // The sender packed an initial state without a baseline, so it has to be read against an
        // empty one.
        m_LastReceivedState.clear();
    }
    else if (!m_InitialStateReceived && IsDeltaCompressed())
    {
        // A delta has no meaning without the state it builds on. Without delta compression this
        // check is skipped, because each update is complete in itself.
        manager->LogError(this, "Received state update for view ID %s but no initial state has ever been sent. "
                                "Ignoring message.\n",
                          id.c_str());
        return;
    }
    // The new state is collected apart from m_LastReceivedState, which the packer still reads as
    // its baseline.
    std::vector<uint8_t> next;
    next.reserve(m_LastReceivedState.size());
    const bool delta = IsDeltaCompressed();
    StatePacker packer = delta ? StatePacker(stream, &next, m_LastReceivedState.data(), m_LastReceivedState.size(), true)
                               : StatePacker(stream, true);
    // Checked ahead of SerializeObserved, which would also return false here, so that a vanished
    // component is not logged as an unsupported one.
    if (m_Observed.Resolve() == nullptr)
    {
        ObjectLog(kObjectLogPlain,
                  "Receiving state for an object whose network view exists but the observed object no longer exists");
        return;
    }
    if (!SerializeObserved(packer, info))
    {
        ObjectLogError("Network View synchronization error. Received packet but the observed class is not supported "
                       "as a synchronization type");
        return;
    }
    if (!packer.IsOk())
    {
        manager->LogError(this, "Received a state update for view ID %s that ends early. Ignoring message.",
                          id.c_str());
        return;
    }
    manager->LogDetail(this, "Received state update for view ID %s\n", id.c_str());
    // The baseline is replaced only after the whole message was read. An update rejected above
    // leaves the earlier one in place.
    if (delta)
        m_LastReceivedState = std::move(next);
}
