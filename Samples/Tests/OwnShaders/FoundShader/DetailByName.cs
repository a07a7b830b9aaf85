using KyvexEngine;

// Lowers the level of detail of the shader found by its name, which is the
// shader the quad's material was stored with: the quad is then drawn by its
// shader's second sub-shader. Says whether the two are the one object.
public class DetailByName : MonoBehaviour
{
    public Material material;

    void Start()
    {
        Shader found = Shader.Find("Tests/Detail");
        found.maximumLOD = 200;
        Debug.Log("Shader.Find gives the material's shader: " + (found == material.shader));
    }
}
