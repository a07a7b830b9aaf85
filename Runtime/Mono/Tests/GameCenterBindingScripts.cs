using KyvexEngine.SocialPlatforms.GameCenter;

namespace KyvexTests
{
    // Calls into the Game Center bindings; each answers a short text.
    public static class GameCenterCalls
    {
        // The login's result as the callback saw it (none when it did not
        // come at once), then the local player.
        public static string Login()
        {
            GameCenterPlatform platform = new GameCenterPlatform();
            string result = "none";
            platform.Authenticate(success => result = success.ToString());
            return result + " user '" + platform.localUser.userName + "' " + platform.localUser.authenticated;
        }

        public static string Friends()
        {
            string result = "none";
            new GameCenterPlatform().LoadFriends(success => result = success.ToString());
            return result;
        }
    }
}
