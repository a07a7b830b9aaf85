using KyvexEngine;

// Turns the sky material of its camera's Skybox green in its third update
// (every colour of the gradient sky, so the sky stays one flat colour) and
// logs "sky colour changed" when it does.
public class SkyColourChange : MonoBehaviour
{
    int updates;

    void Update()
    {
        if (++updates != 3)
            return;
        Material sky = GetComponent<Skybox>().material;
        Color green = new Color(0.2f, 0.8f, 0.2f, 1f);
        sky.SetColor("_SkyColor", green);
        sky.SetColor("_HorizonColor", green);
        sky.SetColor("_GroundColor", green);
        Debug.Log("sky colour changed");
    }
}
