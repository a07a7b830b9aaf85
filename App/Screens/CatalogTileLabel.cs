using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // The caption of a catalog tile (on the tile, beside its CatalogTile):
    // the entry's name, and the mark shown on the tile of the selected
    // entry (the publication opened last). Set once, as the tile starts.
    // Main thread only.
    public class CatalogTileLabel : MonoBehaviour
    {
        public Text NameText;
        public GameObject SelectedMark;

        void Start()
        {
            CatalogEntry entry = GetComponent<CatalogTile>().Entry;
            if (entry == null)
                return;
            FittedText.Show(NameText, entry.Name);
            SelectedMark.SetActive(entry.Id == AppPrefs.GetSelectedEntry());
        }
    }
}
