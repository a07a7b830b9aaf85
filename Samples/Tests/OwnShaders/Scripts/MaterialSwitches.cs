using KyvexEngine;

// Changes the materials of the quads as the scene starts: one renderer's own
// copy, a material two renderers share, a global keyword and a shader's
// level of detail.
public class MaterialSwitches : MonoBehaviour
{
    void Start()
    {
        Find("Own Copy").material.SetColor("_Color", new Color(0f, 1f, 0f, 1f));
        Find("Shared").sharedMaterial.SetFloat("_Gain", 0.5f);
        Shader.EnableKeyword("SWITCH_GREEN");
        Find("Less Detail").sharedMaterial.shader.maximumLOD = 200;
    }

    static Renderer Find(string name)
    {
        return GameObject.Find(name).GetComponent<Renderer>();
    }
}
