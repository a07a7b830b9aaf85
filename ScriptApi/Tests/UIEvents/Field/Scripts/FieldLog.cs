using KyvexEngine;
using KyvexEngine.UI;

// On the input field: gives its label the built-in font and logs every end
// of an edit as "end edit: TEXT".
public class FieldLog : MonoBehaviour
{
    void Awake()
    {
        InputField field = GetComponent<InputField>();
        field.textComponent.font = (Font)Resources.Load("builtin/arial");
        field.onEndEdit.AddListener(text => Debug.Log("end edit: " + text));
    }
}
