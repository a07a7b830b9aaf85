#pragma once
// Message identifiers: the fixed set of named messages that components send
// each other. Each identifier declares the type of its parameter and its
// options; its message ID is assigned at start-up (CreateMessageHandler),
// in the byte-wise order of the names of all identifiers that are entered.
// Threading: constant after start-up.

// Special parameter types (anything else non-zero is an engine class ID).
enum MessageParameterType
{
    kMessageParameterNone = 0,
    kMessageParameterInt = 100000,
    kMessageParameterBool = 100001,
    kMessageParameterFloat = 100002,
    kMessageParameterManagedObject = 100003,
    kMessageParameterCollision = 100004,
    kMessageParameterVelocityChange = 100005,
    kMessageParameterAnimatorMove = 100006,
    kMessageParameterCollision2D = 100007,
    kMessageParameterMixerFloat = 100008,
    kMessageParameterMixerFlag = 100009,
};

enum MessageOptions
{
    kScriptsMayReceive = 0x1,       // reaches scripts through the general handler
    kNotEnteredInHandler = 0x2,     // gets no message ID; cannot be sent
    kSkipDisabledBehaviours = 0x4,  // scripts of disabled behaviours do not receive it
};

struct MessageIdentifier
{
    const char* name;                 // also the script method it reaches
    const char* parameterClassName;   // script-side parameter type, or null
    int messageID;                    // -1 until assigned
    int parameterType;
    int options;
};

// name, parameter type, script-side parameter class name, options
#define KYVEX_MESSAGE_IDENTIFIERS(X) \
    X(OnTriggerEnter, 56, nullptr, 1) \
    X(OnTriggerExit, 56, nullptr, 1) \
    X(OnTriggerStay, 56, nullptr, 1) \
    X(OnCollisionEnter, 100004, nullptr, 1) \
    X(OnCollisionExit, 100004, nullptr, 1) \
    X(OnCollisionStay, 100004, nullptr, 1) \
    X(OnCollisionEnter2D, 100007, nullptr, 1) \
    X(OnCollisionExit2D, 100007, nullptr, 1) \
    X(OnCollisionStay2D, 100007, nullptr, 1) \
    X(OnTriggerEnter2D, 53, nullptr, 1) \
    X(OnTriggerExit2D, 53, nullptr, 1) \
    X(OnTriggerStay2D, 53, nullptr, 1) \
    X(OnJointBreak, 100002, nullptr, 1) \
    X(OnTransformChanged, 100000, nullptr, 0) \
    X(OnBeforeTransformParentChanged, 0, nullptr, 1) \
    X(OnTransformParentChanged, 0, nullptr, 1) \
    X(OnTransformChildrenChanged, 0, nullptr, 1) \
    X(OnParticleCollision, 1, nullptr, 1) \
    X(OnDidModifyMeshValidity, 0, nullptr, 0) \
    X(OnDidModifyMeshDelete, 43, nullptr, 0) \
    X(OnDidModifyMeshBounds, 0, nullptr, 0) \
    X(OnDidModifyMesh, 0, nullptr, 0) \
    X(OnLayersChanged, 0, nullptr, 0) \
    X(OnDestroyedComponent, 0, nullptr, 2) \
    X(OnDidAddComponent, 2, nullptr, 0) \
    X(OnDidRemoveComponent, 2, nullptr, 0) \
    X(OnBecameVisible, 0, nullptr, 1) \
    X(OnBecameInvisible, 0, nullptr, 1) \
    X(OnWillRenderObject, 0, nullptr, 5) \
    X(OnPreCull, 0, nullptr, 5) \
    X(OnPostRender, 0, nullptr, 5) \
    X(OnPreRender, 0, nullptr, 5) \
    X(OnControllerColliderHit, 100003, nullptr, 1) \
    X(OnAnimatorMove, 0, nullptr, 5) \
    X(OnAnimatorMoveBuiltin, 100006, nullptr, 0) \
    X(OnAnimatorIK, 100000, nullptr, 5) \
    X(ForceRecreateCollider, 0, nullptr, 0) \
    X(OnServerInitialized, 100000, "NetworkPlayer", 1) \
    X(OnPlayerConnected, 100000, "NetworkPlayer", 1) \
    X(OnConnectedToServer, 0, nullptr, 1) \
    X(OnPlayerDisconnected, 100000, "NetworkPlayer", 1) \
    X(OnDisconnectedFromServer, 100000, "NetworkDisconnection", 1) \
    X(OnFailedToConnect, 100000, "NetworkConnectionError", 1) \
    X(OnFailedToConnectToMasterServer, 100000, "NetworkConnectionError", 1) \
    X(OnDisconnectedFromMasterServer, 100000, "NetworkDisconnection", 1) \
    X(OnMasterServerEvent, 100000, "MasterServerEvent", 1) \
    X(OnLevelWasLoaded, 100000, nullptr, 1) \
    X(OnApplicationPause, 100001, nullptr, 1) \
    X(OnApplicationFocus, 100001, nullptr, 1) \
    X(OnApplicationQuit, 0, nullptr, 1) \
    X(OnTerrainChanged, 100000, "TerrainChangedFlags", 1) \
    X(OnDidModifyAnimatorController, 0, nullptr, 0) \
    X(OnDidModifyMotion, 0, nullptr, 0) \
    X(OnDidDeleteMotion, 0, nullptr, 0) \
    X(OnDidVelocityChange, 100005, nullptr, 4) \
    X(OnDidModifyAvatar, 0, nullptr, 0) \
    X(OnRectTransformRemoved, 0, nullptr, 1) \
    X(OnDidModifyAudioMixer, 0, nullptr, 0) \
    X(OnChangeAudioMixerFloat, 100008, nullptr, 0) \
    X(OnChangeAudioMixerMute, 100009, nullptr, 0) \
    X(OnChangeAudioMixerSolo, 100009, nullptr, 0) \
    X(OnChangeAudioMixerBypassGroupEffects, 100009, nullptr, 0) \
    X(OnChangeAudioMixerBypassSingleEffect, 100009, nullptr, 0) \
    X(OnRectTransformDimensionsChange, 0, nullptr, 1) \
    X(OnMovieEvent, 100000, nullptr, 1) \
    X(OnCanvasGroupChanged, 0, nullptr, 1) \
    X(OnCanvasHierarchyChanged, 0, nullptr, 1) \
    X(OnDidDeleteBillboard, 226, nullptr, 0) \
    X(OnDidModifyBillboardBounds, 226, nullptr, 0)

#define KYVEX_DECLARE_MESSAGE(name, type, className, options) extern MessageIdentifier k##name;
KYVEX_MESSAGE_IDENTIFIERS(KYVEX_DECLARE_MESSAGE)
#undef KYVEX_DECLARE_MESSAGE

// Every identifier, in definition order.
MessageIdentifier* const* GetAllMessageIdentifiers(int& count);
