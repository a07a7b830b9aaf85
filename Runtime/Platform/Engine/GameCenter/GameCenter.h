#pragma once
// The host's Game Center layer: the local player's login and what scripts
// ask of the social platform. Results go to the handlers the scripting layer
// installs (they call the scripts' result wrappers); a login that cannot
// start reports at once. This host has no Game Center kit yet, so Game
// Center starts unavailable: a login fails at once, a friends request fails
// at once, and other requests are dropped. The kit's layer marks it
// available and records the local player when a login completes.
// Threading: main thread only.
#include <string>

struct GameCenterLocalPlayer
{
    std::string alias;     // UTF-8
    std::string playerID;  // UTF-8
    bool underage = false;
};

struct GameCenterResultHandlers
{
    void (*authenticated)(bool success) = nullptr;
    void (*friendsLoaded)(bool success) = nullptr;
};

class GameCenter
{
public:
    bool IsAvailable() const { return m_Available; }
    void SetAvailable(bool available) { m_Available = available; }
    // False while unavailable.
    bool IsAuthenticated() const { return m_Available && m_Authenticated; }
    // The login's outcome, from the kit's layer.
    void SetAuthenticated(bool authenticated, const GameCenterLocalPlayer& player);
    // Empty while unavailable or not logged in.
    GameCenterLocalPlayer GetLocalPlayer() const;

    // Unavailable: reports false at once; logged in: reports true at once;
    // otherwise the kit's login starts and reports later.
    void Authenticate();
    // Not logged in: reports false at once.
    void LoadFriends();

private:
    bool m_Available = false;
    bool m_Authenticated = false;
    GameCenterLocalPlayer m_Player;
};

// Made on first use.
GameCenter& GetGameCenter();
void SetGameCenterResultHandlers(const GameCenterResultHandlers& handlers);
