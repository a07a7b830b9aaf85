using System.Collections;
using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // A tile of the catalog strip: a tap (OnClick; the tile's own button,
    // when it has one, calls it) plays the click, covers the home screen
    // with its overlay and the "opening" popup, stores the entry as the
    // selected one, sends the entry's analytics event and loads the
    // content list half a second later. The popup stays until the content
    // list hides it. Main thread only.
    public class CatalogTile : MonoBehaviour
    {
        public const float ListDelay = 0.5f;  // seconds from the tap to the content list's load

        public CatalogEntry Entry;
        public AudioClip ClickSound;

        void Awake()
        {
            Button button = GetComponent<Button>();
            if (button != null)
                button.onClick.AddListener(OnClick);
        }

        public void OnClick()
        {
            OneShotSound.Play(ClickSound);
            GameObject.Find(AppTexts.CatalogListObjectName).GetComponent<CatalogListView>().ShowOverlay();
            MessagePopup popup = AppController.Instance.Popup;
            popup.SetTitle(AppTexts.PopupTitle);
            popup.SetMessage(AppTexts.OpeningEntryText);
            popup.Show();
            AppPrefs.SetSelectedEntry(Entry.Id);
            AppAnalytics.CustomEvent(Entry.Name, new Dictionary<string, object>());
            StartCoroutine(GoToListLater());
        }

        IEnumerator GoToListLater()
        {
            yield return new WaitForSeconds(ListDelay);
            SceneNavigator.GoContentList();
        }
    }
}
