using System;
using KyvexApp;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexAppTests
{
    // The start scene's overlays: hidden at first; a timed popup hides only
    // if it was not shown again (ShowFor(3), then a second later ShowFor(3)
    // with other texts, hides 3 s after the second call); the dialog's
    // actions, reached through its buttons' clicks too; its backdrop takes
    // the taps beside it, and it replaces a message shown before it; the
    // labels show the texts, a message too long for its box up to an
    // ellipsis; missing child objects; the information popup, through its
    // button; a button's and a toggle's click sound; the device's back key
    // on a shown dialog presses its first button; the controller and its
    // overlays survive a scene load.
    public static class OverlayCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                AppController controller = AppController.Instance;
                report.That(controller != null, "the start scene's app controller");
                MessagePopup popup = controller.Popup;
                report.That(!popup.Visible && !controller.Dialog.Visible, "both overlays start hidden");
                TimedPopups(report, controller);
                Dialog(report, controller.Dialog);
                report.Raises<NullReferenceException>(() => new MessagePopup(PopupWithoutTitle()),
                                                      "a popup without its title object");
                ClickSounds(report);
                int cancelled = 0;
                controller.Dialog.Show(() => { cancelled++; controller.Dialog.Hide(); }, null);
                NavigationBar.HardwareBack();
                report.That(cancelled == 1 && !controller.Dialog.Visible, "the back key presses a shown dialog's first button");

                report.That(EventSystem.current != null && EventSystem.current.gameObject == controller.gameObject,
                            "the controller's event system is current");
                report.That(popup.Root.GetComponent<Canvas>() != null && popup.Root.GetComponent<GraphicRaycaster>() != null,
                            "the popup is a canvas that takes taps");

                GameObject info = new GameObject("Info", typeof(RectTransform));
                Button infoButton = info.AddComponent<Button>();
                info.AddComponent<InfoButton>();
                Frames.Tick(1);
                infoButton.onClick.Invoke();
                report.Same(popup.Title, AppTexts.PopupTitle, "information title");
                report.Same(popup.Message, AppTexts.InfoText, "information text");
                report.Same(popup.TitleText.text + "|" + popup.MessageText.text, AppTexts.PopupTitle + "|" + AppTexts.InfoText,
                            "the popup's labels show them");
                report.That(popup.Visible, "the information button's click shows the popup");
                string news = string.Join(" ", System.Linq.Enumerable.Repeat("The keeper reads from the logbook of 1893 tonight.", 8));
                popup.SetMessage(news);
                string shown = popup.MessageText.text;
                report.That(popup.Message == news && shown.EndsWith(FittedText.Ellipsis) &&
                            news.StartsWith(shown.Substring(0, shown.Length - 1).TrimEnd(' ', '.')) &&
                            FittedText.Fits(popup.MessageText, shown),
                            "a message longer than its box ends with an ellipsis: got \"" + shown + "\"");
                popup.SetMessage(AppTexts.InfoText);
                report.That(popup.TitleText.font != null && popup.TitleText.font == controller.Dialog.SecondCaption.font,
                            "the labels use the built-in font");
                Frames.Tick(300);
                report.That(popup.Visible, "the information has no time limit");


                SceneNavigator.GoHome();
                report.That(Frames.Until(() => Application.loadedLevelName == AppTexts.SceneHome),
                            "the home scene loads");
                report.That(AppController.Instance == controller && controller != null,
                            "the controller survives the load");
                report.That(popup.Root != null && !popup.Visible,
                            "so does its popup, hidden: a scene starts without the one its predecessor showed");
                popup.Hide();
            });
        }

        // A click of the button (a change of the toggle) plays its clip as a one-shot sound.
        static void ClickSounds(Report report)
        {
            AudioClip clip = ToneClip.Load("click");
            GameObject buttonObject = new GameObject("Clicked", typeof(RectTransform));
            Button button = buttonObject.AddComponent<Button>();
            buttonObject.AddComponent<ButtonClickSound>().ClickSound = clip;
            GameObject toggleObject = new GameObject("Toggled", typeof(RectTransform));
            Toggle toggle = toggleObject.AddComponent<Toggle>();
            toggleObject.AddComponent<ToggleClickSound>().ClickSound = clip;
            Frames.Tick(1);
            foreach (Action click in new Action[] { () => button.onClick.Invoke(), () => toggle.isOn = !toggle.isOn })
            {
                int before = KyvexEngine.Object.FindObjectsOfType<OneShotSound>().Length;
                click();
                OneShotSound[] sounds = KyvexEngine.Object.FindObjectsOfType<OneShotSound>();
                report.That(sounds.Length == before + 1 && Array.Exists(sounds, s => s.Clip == clip),
                            "a click plays the clip once");
            }
            KyvexEngine.Object.DestroyImmediate(buttonObject);
            KyvexEngine.Object.DestroyImmediate(toggleObject);
        }

        static void TimedPopups(Report report, AppController controller)
        {
            MessagePopup popup = controller.Popup;
            popup.SetTitle("First");
            controller.ShowFor(3);
            Frames.Tick(50);
            popup.SetTitle("Second");
            popup.SetMessage("Other text");
            controller.ShowFor(3);
            Frames.Tick(145);
            report.That(popup.Visible, "2.9 s after the second call (3.9 s after the first) the popup shows");
            report.Same(popup.Title, "Second", "the second call's title");
            Frames.Tick(10);
            report.That(!popup.Visible, "3.1 s after the second call it is hidden");

            controller.ShowFor(1);
            Frames.Tick(10);
            popup.Show();
            Frames.Tick(100);
            report.That(popup.Visible, "an earlier timer does not hide a popup shown again without a limit");
            popup.Hide();
        }

        static void Dialog(Report report, ConfirmDialog dialog)
        {
            dialog.Show(null, null);
            dialog.ClickFirst();
            dialog.ClickSecond();
            report.That(dialog.Visible, "buttons without actions do nothing");

            int first = 0, second = 0;
            dialog.Show(() => first++, () => { second++; dialog.Hide(); });
            dialog.ClickFirst();
            report.That(first == 1 && dialog.Visible, "the first button's action, and the dialog stays");
            dialog.ClickSecond();
            report.That(second == 1 && !dialog.Visible, "the second button's action hides it");
            report.That(dialog.FirstAction == null && dialog.SecondAction == null, "hiding forgets the actions");
            dialog.SetFirstCaption("Cancel");
            report.Same(dialog.FirstCaption.text, "Cancel", "first caption");

            int cancelled = 0, accepted = 0;
            dialog.Show("Download", "Get it?", "Cancel", "Download", () => cancelled++, () => accepted++);
            report.Same(dialog.TitleText.text + "|" + dialog.MessageText.text + "|" + dialog.FirstCaption.text + "|" +
                        dialog.SecondCaption.text, "Download|Get it?|Cancel|Download", "the dialog's labels");
            dialog.FirstButton.onClick.Invoke();
            dialog.SecondButton.onClick.Invoke();
            dialog.SecondButton.onClick.Invoke();
            report.That(cancelled == 1 && accepted == 2, "the buttons' clicks run the first and second actions");
            report.That(dialog.Root.GetComponent<Canvas>().sortingOrder >
                            AppController.Instance.Popup.Root.GetComponent<Canvas>().sortingOrder,
                        "the dialog draws over the popup");
            Frames.Tick(1);
            // Where home's tiles are (beside the panel) the backdrop takes the
            // tap; on the second button (230, 310 points) the button does.
            report.Same(TopGraphicAt(dialog, 80, 390), AppTexts.BackdropName, "a tap beside the dialog stays with it");
            report.That(TopGraphicAt(dialog, 230, 310) != AppTexts.BackdropName, "its buttons still take their taps");
            dialog.Hide();

            // A failure's message still on screen when the scanner asks again
            // would show through the question's panel, text over text.
            AppController.Instance.ShowFor(AppTexts.ErrorTitle, AppTexts.ErrorText, 3.0f);
            dialog.Show(AppTexts.DownloadTitle, AppTexts.DownloadText, AppTexts.CancelCaption, AppTexts.DownloadCaption,
                        null, null);
            report.That(dialog.Visible && !AppController.Instance.Popup.Visible, "the dialog replaces a message shown before it");
            dialog.Hide();
        }

        // The name of the dialog's topmost graphic at a point of the 320 x 480 point screen, from the top left.
        static string TopGraphicAt(ConfirmDialog dialog, float x, float y)
        {
            var hits = new System.Collections.Generic.List<Graphic>();
            Vector2 pixel = new Vector2(Screen.width * x / 320f, Screen.height * (1f - y / 480f));
            GraphicRaycaster.Raycast(dialog.Root.GetComponent<Canvas>(), null, pixel, hits);
            return hits.Count > 0 ? hits[0].gameObject.name : "";
        }

        static GameObject PopupWithoutTitle()
        {
            var root = new GameObject("Bare");
            var panel = new GameObject("Panel");
            panel.transform.SetParent(root.transform);
            new GameObject(AppTexts.PopupMessagePath).transform.SetParent(panel.transform);
            return root;
        }
    }
}
