namespace KyvexEngine.ImageEffects
{
    // Remaps red, green and blue through curves, optionally blended towards a
    // second set by scene depth, adjusts saturation, and can replace one
    // colour by another afterwards. The curves are baked into lookup strips
    // (256 x 4 per channel set, 256 x 1 for the depth weight) before the
    // first frame and again on RefreshLookups: a changed curve shows only
    // then, or after a restart.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Color Adjustments/Color Correction (Curves, Saturation)")]
    public class ColorCorrectionCurvesEffect : PostEffectBase
    {
        public AnimationCurve redCurve = Identity();
        public AnimationCurve greenCurve = Identity();
        public AnimationCurve blueCurve = Identity();
        public bool depthCorrection = false;
        public AnimationCurve depthCurve = Identity();
        public AnimationCurve depthRedCurve = Identity();
        public AnimationCurve depthGreenCurve = Identity();
        public AnimationCurve depthBlueCurve = Identity();
        Material curvesMaterial;
        Material depthCurvesMaterial;
        Material selectiveMaterial;
        Texture2D channelLookup;
        Texture2D depthChannelLookup;
        Texture2D depthWeightLookup;
        public float saturation = 1.0f;
        public bool selectiveReplace = false;
        public Color selectiveColor1 = Color.white;
        public Color selectiveColor2 = Color.white;
        // 1: the support check requires depth textures.
        public int requireDepth = 0;
        public bool liveUpdate = true;
        public Shader depthCurvesShader;
        public Shader curvesShader;
        public Shader selectiveShader;
        // Set to bake the lookup strips again before the next frame (a
        // script that changed a curve sets it, as RefreshLookups would).
        public bool refreshPending = true;

        static AnimationCurve Identity() { return new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1)); }

        public override bool PrepareResources()
        {
            VerifySupport(requireDepth == 1);
            curvesMaterial = PrepareMaterial(curvesShader, curvesMaterial);
            depthCurvesMaterial = PrepareMaterial(depthCurvesShader, depthCurvesMaterial);
            selectiveMaterial = PrepareMaterial(selectiveShader, selectiveMaterial);
            channelLookup = LookupStrip(channelLookup, 4);
            depthChannelLookup = LookupStrip(depthChannelLookup, 4);
            depthWeightLookup = LookupStrip(depthWeightLookup, 1);
            if (!supported)
                WarnDisabled();
            return supported;
        }

        static Texture2D LookupStrip(Texture2D strip, int rows)
        {
            if (strip)
                return strip;
            strip = new Texture2D(256, rows, TextureFormat.ARGB32, false, true);
            strip.hideFlags = HideFlags.DontSave;
            strip.wrapMode = TextureWrapMode.Clamp;
            strip.filterMode = FilterMode.Point;
            return strip;
        }

        protected override void Start()
        {
            base.Start();
            refreshPending = true;
        }

        // Bakes the curves, clamped to 0..1, into the lookup strips (row 3 of
        // the channel strips stays unwritten).
        public void BakeCurves()
        {
            PrepareResources();
            if (redCurve != null && greenCurve != null && blueCurve != null)
            {
                for (float t = 0.0f; t <= 1.0f; t += 1.0f / 255.0f)
                {
                    int x = Mathf.FloorToInt(t * 255.0f);
                    Bake(channelLookup, x, 0, redCurve, t);
                    Bake(channelLookup, x, 1, greenCurve, t);
                    Bake(channelLookup, x, 2, blueCurve, t);
                    Bake(depthWeightLookup, x, 0, depthCurve, t);
                    Bake(depthChannelLookup, x, 0, depthRedCurve, t);
                    Bake(depthChannelLookup, x, 1, depthGreenCurve, t);
                    Bake(depthChannelLookup, x, 2, depthBlueCurve, t);
                }
            }
            channelLookup.Apply();
            depthChannelLookup.Apply();
            depthWeightLookup.Apply();
        }

        static void Bake(Texture2D strip, int x, int row, AnimationCurve curve, float t)
        {
            float v = Mathf.Clamp01(curve != null ? curve.Evaluate(t) : t);
            strip.SetPixel(x, row, new Color(v, v, v, 1.0f));
        }

        public void RefreshLookups() { BakeCurves(); }

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (!PrepareResources())
            {
                Graphics.Blit(source, destination);
                return;
            }
            if (refreshPending)
            {
                BakeCurves();
                refreshPending = false;
            }
            if (depthCorrection)
                GetComponent<Camera>().depthTextureMode |= DepthTextureMode.Depth;
            RenderTexture target = selectiveReplace ? RenderTexture.GetTemporary(source.width, source.height) : destination;
            Material material;
            if (depthCorrection)
            {
                material = depthCurvesMaterial;
                // The depth weight's curve runs over the distance as a share
                // of the far plane, not over the depth buffer's own values.
                material.SetVector(EffectParameters.DepthParameters, DepthParameters(GetComponent<Camera>()));
                material.SetTexture(EffectParameters.ChannelLookup, channelLookup);
                material.SetTexture(EffectParameters.DepthWeightLookup, depthWeightLookup);
                material.SetTexture(EffectParameters.DepthChannelLookup, depthChannelLookup);
            }
            else
            {
                material = curvesMaterial;
                material.SetTexture(EffectParameters.ChannelLookup, channelLookup);
            }
            material.SetFloat(EffectParameters.Saturation, saturation);
            Graphics.Blit(source, target, material);
            if (selectiveReplace)
            {
                selectiveMaterial.SetColor(EffectParameters.SelectiveFrom, selectiveColor1);
                selectiveMaterial.SetColor(EffectParameters.SelectiveTo, selectiveColor2);
                Graphics.Blit(target, destination, selectiveMaterial);
                RenderTexture.ReleaseTemporary(target);
            }
        }
    }
}
