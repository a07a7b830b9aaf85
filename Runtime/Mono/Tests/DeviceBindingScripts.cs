using KyvexEngine;

namespace KyvexTests
{
    // Calls into the screen and handheld bindings; each answers a short text.
    public static class DeviceCalls
    {
        static string Flags()
        {
            return (Screen.autorotateToPortrait ? "P" : "-") + (Screen.autorotateToPortraitUpsideDown ? "U" : "-") +
                   (Screen.autorotateToLandscapeLeft ? "L" : "-") + (Screen.autorotateToLandscapeRight ? "R" : "-");
        }

        // Size and density, auto-rotation flags set one by one, then only
        // landscape left cleared; the orientation request and sleep timeout.
        // Render-texture facts, then formats outside the table.
        public static string RenderTextureSupport()
        {
            string text = SystemInfo.supportsRenderTextures + " " + SystemInfo.supportsImageEffects + " " +
                          SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.ARGB32);
            foreach (int format in new int[] { -1, 22 })
            {
                try
                {
                    SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)format);
                    text += " accepted";
                }
                catch (System.Exception e)
                {
                    text += " " + e.GetType().Name + " '" + e.Message + "'";
                }
            }
            return text;
        }

        public static string ScreenState()
        {
            string text = Screen.width + "x" + Screen.height + " " + Screen.dpi + " " + Flags();
            Screen.autorotateToPortrait = true;
            Screen.autorotateToPortraitUpsideDown = true;
            Screen.autorotateToLandscapeLeft = true;
            Screen.autorotateToLandscapeRight = true;
            text += " " + Flags();
            Screen.autorotateToLandscapeLeft = false;
            text += " " + Flags();
            Screen.orientation = ScreenOrientation.LandscapeLeft;
            Screen.sleepTimeout = 30;
            return text + " " + (int)Screen.orientation;
        }

        public static string Movies()
        {
            bool empty = Handheld.PlayFullScreenMovie("");
            bool played = Handheld.PlayFullScreenMovie("intro.mp4", new Color(1, 0.5f, 0, 1), FullScreenMovieControlMode.Hidden,
                                                       FullScreenMovieScalingMode.Fill);
            Handheld.Vibrate();
            return empty + " " + played;
        }
    }
}
