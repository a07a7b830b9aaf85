// The Game Center platform and the records its native side fills.
namespace KyvexEngine.SocialPlatforms.GameCenter
{
    public class GameCenterPlatform {}
    public struct GcScoreData {}
    public struct GcAchievementData {}
    public struct GcAchievementDescriptionData {}
    public struct GcUserProfileData {}
}
