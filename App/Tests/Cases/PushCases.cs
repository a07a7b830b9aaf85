using System.IO;
using KyvexApp;
using KyvexEngine;
using KyvexPush;

namespace KyvexAppTests
{
    // Push registration through the kit: the ids of the settings (built-in
    // defaults) and the version tag in the log; a dropped notification's
    // text in the popup for 10 s; a dropped file that is not a
    // notification is logged, removed and shows nothing.
    public static class PushCases
    {
        static void Drop(string json)
        {
            string path = PushClient.DropFilePath;
            File.WriteAllText(path + ".tmp", json);
            File.Move(path + ".tmp", path);
        }

        public static string Run()
        {
            return Report.Of(report =>
            {
                EngineLog.Clear();
                new GameObject("Push").AddComponent<PushRegistration>();
                Frames.Tick(1);
                string log = EngineLog.Text();
                report.That(log.Contains("Push: registered, app id " + AppTexts.PushAppId + ", sender id " + AppTexts.PushSenderId),
                            "init logs both ids, the built-in defaults: " + log);
                report.That(log.Contains("Push: tags {\"" + AppTexts.VersionTagKey + "\":\"" + Application.version + "\"}"),
                            "the version tag is sent");
                report.Same(AppConfig.PushAppId + " " + AppConfig.PushSenderId, AppTexts.PushAppId + " " + AppTexts.PushSenderId,
                            "the settings keep the built-in ids");

                AppController controller = AppController.Instance;
                Drop("{\"message\":\"New pages are there\",\"entry\":2}");
                report.That(Frames.Until(() => controller.Popup.Visible), "the notification arrives");
                report.That(!File.Exists(PushClient.DropFilePath), "the notification is taken");
                report.Same(controller.Popup.Visible + " " + controller.Popup.Title + " " + controller.Popup.Message,
                            "True " + AppTexts.PushTitle + " New pages are there", "its text shows in the popup");
                Frames.Tick(470);
                report.That(controller.Popup.Visible, "still after 9.5 s");
                Frames.Tick(40);
                report.That(!controller.Popup.Visible, "gone after 10 s");

                foreach (string bad in new[] { "not json", "{\"title\":\"no message\"}", "[1,2]" })
                {
                    EngineLog.Clear();
                    Drop(bad);
                    report.That(Frames.Until(() => EngineLog.Text().Contains("Push: the dropped notification")),
                                "'" + bad + "' is logged");
                    report.That(!File.Exists(PushClient.DropFilePath) && !controller.Popup.Visible,
                                "'" + bad + "' is removed and shows nothing");
                }
            });
        }
    }
}
