using KyvexEngine;

// Loads the level "Added" on top of the first one in its second update and
// logs, in its fourth, for the player test:
//   lightmaps <count>
//   Added <i> lightmap index <index>     for each of the added renderers
public class LightmapCheck : MonoBehaviour
{
    int updates;

    void Update()
    {
        ++updates;
        if (updates == 2)
        {
            Debug.Log("lightmaps " + LightmapSettings.lightmaps.Length);
            Application.LoadLevelAdditive("Added");
        }
        else if (updates == 4)
        {
            Debug.Log("lightmaps " + LightmapSettings.lightmaps.Length);
            for (int i = 0; i < 3; ++i)
            {
                GameObject added = GameObject.Find("Added " + i);
                Debug.Log("Added " + i + " lightmap index " + added.GetComponent<Renderer>().lightmapIndex);
            }
        }
    }
}
