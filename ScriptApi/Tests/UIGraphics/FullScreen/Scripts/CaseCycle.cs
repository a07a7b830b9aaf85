using KyvexEngine;

// Shows the scene's cases one at a time, in order, each for FramesPerCase
// frames from the first update on, and logs each one's name and first frame.
public class CaseCycle : MonoBehaviour
{
    public const int FramesPerCase = 2;
    public GameObject[] Cases;
    int m_Updates;

    void Update()
    {
        int index = m_Updates / FramesPerCase;
        if (m_Updates++ % FramesPerCase != 0 || index >= Cases.Length)
            return;
        for (int i = 0; i < Cases.Length; ++i)
            Cases[i].SetActive(i == index);
        Debug.Log("case " + Cases[index].name + " from frame " + Time.frameCount);
    }
}
