using KyvexEngine;
using KyvexEngine.UI;

// Makes a button at the canvas's root and moves it into the group; logs
// the clicks of both buttons and, in the second frame, whether each takes
// input.
public class MovedButton : MonoBehaviour
{
    Button moved, described;
    int frame;

    void Start()
    {
        described = GameObject.Find("Described").GetComponent<Button>();
        described.onClick.AddListener(() => Debug.Log("clicked Described"));
        var button = new GameObject("Moved", typeof(RectTransform));
        button.transform.SetParent(transform, false);
        button.AddComponent<Image>();
        moved = button.AddComponent<Button>();
        moved.onClick.AddListener(() => Debug.Log("clicked Moved"));
        var rect = button.GetComponent<RectTransform>();
        rect.SetParent(GameObject.Find("Group").transform, false);
        rect.anchorMin = rect.anchorMax = rect.pivot = new Vector2(0, 1);
        rect.anchoredPosition = new Vector2(150, -10);
        rect.sizeDelta = new Vector2(100, 50);
    }

    void LateUpdate()
    {
        if (++frame == 2)
            Debug.Log("interactable described " + described.IsInteractable() + " moved " + moved.IsInteractable());
    }
}
