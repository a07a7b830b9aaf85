using KyvexEngine;

namespace KyvexApp
{
    // The video page's screen over the camera's view: the hint along the
    // bottom edge while the page is not in view, handed to the scene's video
    // page audio. On the root canvas of the video page's scene.
    public class VideoPageLayout : MonoBehaviour
    {
        void Awake()
        {
            ScreenParts.Screen(gameObject);
            GameObject hint = PageScreenParts.Hint(gameObject, AppTexts.VideoHintText);
            VideoAudioToggle audio = FindObjectOfType<VideoAudioToggle>();
            if (audio != null)
                audio.hint = hint;
        }
    }
}
