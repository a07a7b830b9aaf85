using System.Globalization;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Shows the selected catalog entry's name, upper-cased, in the text on
    // its own game object (the content list's header); nothing when no
    // entry of the catalog is selected. Main thread only.
    public class CatalogTitleLabel : MonoBehaviour
    {
        void Start()
        {
            CatalogEntry entry = ContentDatabase.Instance.EntryById(AppPrefs.GetSelectedEntry());
            if (entry != null)
                FittedText.Show(GetComponent<Text>(), entry.Name.ToUpper(CultureInfo.CurrentCulture));
        }
    }
}
