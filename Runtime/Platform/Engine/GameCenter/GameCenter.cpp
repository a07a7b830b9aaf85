/*
 * Keeps the login state and the local player, and passes outcomes already known to the installed
 * handlers. SetAuthenticated only records the login; reports come from Authenticate and
 * LoadFriends.
 */
#include "Runtime/Platform/Engine/GameCenter/GameCenter.h"

namespace
{
GameCenterResultHandlers g_Handlers;

void Report(void (*handler)(bool), bool success)
{
    // Without an installed handler the result is dropped.
    if (handler != nullptr)
        handler(success);
}
} // namespace

void GameCenter::SetAuthenticated(bool authenticated, const GameCenterLocalPlayer& player)
{
    m_Authenticated = authenticated;
    // A failed login also clears the earlier player's data.
    m_Player = authenticated ? player : GameCenterLocalPlayer();
}

GameCenterLocalPlayer GameCenter::GetLocalPlayer() const
{
    return IsAuthenticated() ? m_Player : GameCenterLocalPlayer();
}

void GameCenter::Authenticate()
{
    if (!m_Available || m_Authenticated)
        Report(g_Handlers.authenticated, IsAuthenticated());
}

void GameCenter::LoadFriends()
{
    if (!IsAuthenticated())
        Report(g_Handlers.friendsLoaded, false);
}

GameCenter& GetGameCenter()
{
    static GameCenter gameCenter;
    return gameCenter;
}

void SetGameCenterResultHandlers(const GameCenterResultHandlers& handlers) { g_Handlers = handlers; }
