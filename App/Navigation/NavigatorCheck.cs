using System;

namespace KyvexApp
{
    // The navigation buttons' guard: their transitions belong to the scene
    // navigator, so a click in a scene without one is an error.
    public static class NavigatorCheck
    {
        public static void Require()
        {
            if (SceneNavigator.Instance == null)
                throw new NullReferenceException(AppTexts.NoNavigator);
        }
    }
}
