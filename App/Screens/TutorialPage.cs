using System;
using System.Globalization;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // One tutorial page as the scene edits it: heading, body and an optional picture.
    [Serializable]
    public class TutorialPageData
    {
        public string Heading = "";
        public string Body = "";
        public Texture Picture;
    }

    // A page of the tutorial (on the page prefab): shows its record's
    // heading upper-cased, its body with escaped line breaks made real (the
    // record itself changes) and its picture at the picture's own size. The
    // finish button is off until EnableFinish (the last page). Main thread only.
    public class TutorialPage : MonoBehaviour
    {
        public Text HeadingText;
        public Text BodyText;
        public RawImage PictureImage;
        public Behaviour FinishButton;
        public TutorialPageData Data;

        public void Set(TutorialPageData data)
        {
            Data = data;
            Data.Body = Data.Body.Replace(AppTexts.EscapedLineBreak, AppTexts.LineBreak);
            HeadingText.text = Data.Heading.ToUpper(CultureInfo.CurrentCulture);
            BodyText.text = Data.Body;
            if (Data.Picture != null && PictureImage != null)
            {
                PictureImage.texture = Data.Picture;
                PictureImage.SetNativeSize();
            }
        }

        public void EnableFinish()
        {
            FinishButton.enabled = true;
        }
    }
}
