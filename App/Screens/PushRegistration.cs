using System.Collections.Generic;
using KyvexEngine;
using KyvexPush;

namespace KyvexApp
{
    // Registers the app for push notifications as its scene starts (the
    // ids of AppConfig), tags the device with the app's version, and
    // shows a received notification's text in the message popup for ten
    // seconds. Main thread only.
    public class PushRegistration : MonoBehaviour
    {
        public const float ShowSeconds = 10;

        void Start()
        {
            PushClient.Init(AppConfig.PushAppId, AppConfig.PushSenderId, OnNotification);
            var tags = new Dictionary<string, string> { { AppTexts.VersionTagKey, Application.version } };
            PushClient.SendTags(tags);
        }

        public static void OnNotification(string message, Dictionary<string, object> data, bool isActive)
        {
            AppController.Instance.ShowFor(AppTexts.PushTitle, message, ShowSeconds);
        }
    }
}
