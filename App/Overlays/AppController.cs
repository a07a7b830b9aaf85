using System;
using System.Collections;
using KyvexEngine;

namespace KyvexApp
{
    // Owns the two overlays of the start scene (the message popup and the
    // confirmation dialog, both hidden at first) and survives every scene
    // load with them: the overlay objects are its game object's children.
    // ShowFor shows the popup for a time; a timer hides it only when the
    // popup was not shown again meanwhile, so an earlier timer never cuts
    // short a later message. Its game object also carries the app's event
    // system (when no other is current), so taps reach the overlays in every scene.
    public class AppController : MonoBehaviour
    {
        public static AppController Instance;

        public GameObject PopupObject;
        public GameObject DialogObject;
        public MessagePopup Popup;
        public ConfirmDialog Dialog;

        void Awake()
        {
            Instance = this;
            DontDestroyOnLoad(gameObject);
            OverlayUI.EnsureEventSystem(gameObject);
            Popup = new MessagePopup(PopupObject);
            Dialog = new ConfirmDialog(DialogObject, Popup);
        }

        // The popup with these texts for that many seconds; afterwards (may
        // be null) runs once those seconds are over, whether or not a later
        // message still holds the popup.
        public void ShowFor(string title, string message, float seconds, Action afterwards = null)
        {
            Popup.SetTitle(title);
            Popup.SetMessage(message);
            ShowFor(seconds, afterwards);
        }

        public void ShowFor(float seconds, Action afterwards = null)
        {
            Popup.Show();
            StartCoroutine(HideAfter(seconds, Popup.ShowCount, afterwards));
        }

        IEnumerator HideAfter(float seconds, int showing, Action afterwards)
        {
            yield return new WaitForSeconds(seconds);
            if (Popup.ShowCount == showing)
                Popup.Hide();
            if (afterwards != null)
                afterwards();
        }
    }
}
