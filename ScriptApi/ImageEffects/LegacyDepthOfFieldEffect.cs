namespace KyvexEngine.ImageEffects
{
    // The older depth of field. A first pass writes each pixel's blur
    // amount (from the camera depth and the focus curves) into the source's
    // alpha in place; downsampled copies are blurred (a four-way blur whose
    // strength follows blurLevel), the background (and with blurScope 2
    // the foreground) blur is laid over the image, and bright defocused
    // texels can be splatted as bokeh sprites through a grid of quads.
    //
    // Work targets come from the temporary pool and go back in the same
    // frame; the shared quad-grid meshes are destroyed on OnDisable. Main
    // thread, inside the camera's render.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Camera/Depth of Field (deprecated)")]
    public class LegacyDepthOfFieldEffect : PostEffectBase
    {
        // 1 background only; 2 and above background and foreground.
        public int blurScope = 1;
        // 2: medium targets at source size, low at half; 3: both at half;
        // 4: medium at half, low at quarter.
        public int workScale = 4;
        // Focus from simpleFocusDistance and focusSoftness; otherwise from
        // advancedFocusDistance and the two curves.
        public bool simpleMode = true;
        // World distance of focus (simple mode; also gates the foreground blur).
        public float simpleFocusDistance = 1.0f;
        // >= 0.1, raised every frame (stored).
        public float focusSoftness = 0.5f;
        public float advancedFocusDistance = 0.0f;
        public float nearCurve = 1.0f;
        public float farCurve = 1.0f;
        float workStartCurve = 2.0f;
        float workEndCurve = 2.0f;
        // The frame's focus depth, 0..1.
        float focusDepth01 = 0.1f;
        public Transform focusTarget;
        // Width of the sharp zone, world units.
        public float sharpZoneSize = 0.0f;
        // 1: two blur passes; 2: the four-way blur; above 2: four-way and two more.
        public int blurLevel = 2;
        public float spreadLimit = 1.75f;
        public float foregroundPush = 1.15f;
        public Shader blurShader;
        Material blurMaterial;
        public Shader depthOfFieldShader;
        Material depthOfFieldMaterial;
        public bool showFocus = false;
        // Bit value 2 enables both bokeh stages.
        public int bokehStages = 1;
        // The frame's source width over height.
        float aspect = 1.25f;
        float unit = 1.0f / 512.0f;
        // Cleared for good on the first frame the bokeh shader is unsupported.
        public bool bokehEnabled = false;
        bool bokehSupported = true;
        public Shader bokehShader;
        public Texture2D bokehSprite;
        public float spriteScale = 2.4f;
        public float spriteIntensity = 0.15f;
        public float spriteContrastCut = 0.1f;
        public float spriteBrightnessCut = 0.55f;
        // Divisor of the bokeh targets' size, at least 1 when used.
        public int spriteDivisor = 1;
        Material bokehMaterial;
        Camera cachedCamera;
        RenderTexture foregroundTexture;
        RenderTexture mediumTexture;
        RenderTexture finalDefocusTexture;
        RenderTexture lowTexture;
        RenderTexture bokehSource;
        RenderTexture bokehSource2;

        const int kSmoothDownsamplePass = 6;
        const float kBokehExtraBlur = 2.0f;
        const int kBokehStagesBit = 2;

        // A missing bokeh shader counts as unsupported: the effect runs
        // without bokeh rather than reading a shader that is not there.
        void PrepareMaterials()
        {
            blurMaterial = PrepareMaterial(blurShader, blurMaterial);
            depthOfFieldMaterial = PrepareMaterial(depthOfFieldShader, depthOfFieldMaterial);
            bokehSupported = bokehShader && bokehShader.isSupported;
            if (bokehEnabled && bokehSupported)
                bokehMaterial = PrepareMaterial(bokehShader, bokehMaterial);
        }

        public override bool PrepareResources()
        {
            VerifySupport(true);
            PrepareMaterials();
            if (!supported)
                WarnDisabled();
            return supported;
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            cachedCamera = GetComponent<Camera>();
            cachedCamera.depthTextureMode |= DepthTextureMode.Depth;
        }

        protected virtual void OnDisable() { QuadGridMeshes.ReleaseMeshes(); }

        // As the lens-blur effect's: the depth `distance` ahead, from the near plane.
        float FocusDepth01(float distance)
        {
            Vector3 point = cachedCamera.transform.position + cachedCamera.transform.forward * (distance - cachedCamera.nearClipPlane);
            return cachedCamera.WorldToViewportPoint(point).z / (cachedCamera.farClipPlane - cachedCamera.nearClipPlane);
        }

        internal int Divider() { return workScale == 3 || workScale == 4 ? 2 : 1; }

        internal int LowDivider(int d)
        {
            if (workScale == 2)
                d *= 2;
            if (workScale == 4)
                d *= 2;
            return d;
        }

        bool BokehStagesRun() { return bokehEnabled && (bokehStages & kBokehStagesBit) != 0; }

        void SmoothDownsample(RenderTexture from, RenderTexture to)
        {
            depthOfFieldMaterial.SetVector(EffectParameters.InverseSize, new Vector4(1.0f / to.width, 1.0f / to.height, 0, 0));
            Graphics.Blit(from, to, depthOfFieldMaterial, kSmoothDownsamplePass);
        }

        void BlurPass(RenderTexture from, RenderTexture to, int pass, float x, float y)
        {
            blurMaterial.SetVector(EffectParameters.SeparableOffsets, new Vector4(x, y, 0, 0));
            Graphics.Blit(from, to, blurMaterial, pass);
        }

        void BlurFourWay(RenderTexture from, RenderTexture to, int pass, float s, RenderTexture tmp)
        {
            BlurPass(from, tmp, pass, 0, s * unit);
            BlurPass(tmp, to, pass, s / aspect * unit, 0);
            BlurPass(to, tmp, pass, s / aspect * unit, s * unit);
            BlurPass(tmp, to, pass, s / aspect * unit, -s * unit);
        }

        void BlurLevels(RenderTexture from, RenderTexture to, int level, int pass, float s)
        {
            RenderTexture tmp = RenderTexture.GetTemporary(to.width, to.height);
            if (level > 1)
            {
                BlurFourWay(from, to, pass, s, tmp);
                if (level > 2)
                {
                    BlurPass(to, tmp, pass, 0, s * unit);
                    BlurPass(tmp, to, pass, s / aspect * unit, 0);
                }
            }
            else
            {
                BlurPass(from, tmp, pass, 0, s * unit);
                BlurPass(tmp, to, pass, s / aspect * unit, 0);
            }
            RenderTexture.ReleaseTemporary(tmp);
        }

        void BlurForeground(RenderTexture from, RenderTexture to, int level, int pass, float s)
        {
            blurMaterial.SetTexture(EffectParameters.ForegroundSourceTexture, from);
            BlurLevels(from, to, level, pass, s);
        }

        static RenderTexture BilinearWork(int width, int height)
        {
            RenderTexture texture = RenderTexture.GetTemporary(width, height, 0);
            texture.filterMode = FilterMode.Bilinear;
            return texture;
        }

        void AcquireTargets(bool foreground, RenderTexture source, int d, int ld)
        {
            if (foreground)
                foregroundTexture = BilinearWork(source.width, source.height);
            mediumTexture = BilinearWork(source.width / d, source.height / d);
            finalDefocusTexture = BilinearWork(source.width / d, source.height / d);
            lowTexture = BilinearWork(source.width / ld, source.height / ld);
            source.filterMode = FilterMode.Bilinear;
            if (!bokehEnabled)
                return;
            // A divisor below 1 would divide by zero or grow the targets.
            int divisor = ld * Mathf.Max(1, spriteDivisor);
            bokehSource = BilinearTemporary(source.width / divisor, source.height / divisor, RenderTextureFormat.ARGBHalf);
            bokehSource2 = BilinearTemporary(source.width / divisor, source.height / divisor, RenderTextureFormat.ARGBHalf);
            RenderTexture.active = bokehSource2;
            GL.Clear(false, true, new Color(0, 0, 0, 0));
        }

        void SplatBokeh(RenderTexture info, RenderTexture temp, RenderTexture target)
        {
            if (!bokehMaterial)
                return;
            Mesh[] meshes = QuadGridMeshes.MeshesFor(temp.width, temp.height);
            RenderTexture.active = temp;
            GL.Clear(false, true, new Color(0, 0, 0, 0));
            GL.PushMatrix();
            GL.LoadIdentity();
            info.filterMode = FilterMode.Point;
            float ar = (float)info.width / info.height;
            float size = 2.0f / info.width + spriteScale * spreadLimit * kBokehExtraBlur * unit;
            bokehMaterial.SetTexture(EffectParameters.BokehSourceTexture, info);
            bokehMaterial.SetTexture(EffectParameters.MainTexture, bokehSprite);
            bokehMaterial.SetVector(EffectParameters.BokehSize, new Vector4(size, size * ar, 0.5f, 0.5f * ar));
            bokehMaterial.SetFloat(EffectParameters.Intensity, spriteIntensity);
            bokehMaterial.SetPass(0);
            foreach (Mesh mesh in meshes)
                if (mesh)
                    Graphics.DrawMeshNow(mesh, Matrix4x4.identity);
            GL.PopMatrix();
            Graphics.Blit(temp, target, depthOfFieldMaterial, 8);
            info.filterMode = FilterMode.Bilinear;
        }

        void ReleaseTargets()
        {
            RenderTexture[] targets = { foregroundTexture, mediumTexture, finalDefocusTexture, lowTexture, bokehSource, bokehSource2 };
            foreach (RenderTexture target in targets)
                if (target)
                    RenderTexture.ReleaseTemporary(target);
            foregroundTexture = mediumTexture = finalDefocusTexture = lowTexture = bokehSource = bokehSource2 = null;
        }

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (!PrepareResources())
            {
                Graphics.Blit(source, destination);
                return;
            }
            if (!cachedCamera)
                cachedCamera = GetComponent<Camera>();
            focusSoftness = Mathf.Max(focusSoftness, 0.1f);
            float amplifier = 1.0f;
            if (bokehEnabled)
            {
                bokehEnabled = bokehSupported;
                amplifier = bokehEnabled ? kBokehExtraBlur : 1.0f;
            }
            float focusDistance = simpleMode ? simpleFocusDistance : advancedFocusDistance;
            focusDepth01 = focusTarget ? cachedCamera.WorldToViewportPoint(focusTarget.position).z / cachedCamera.farClipPlane
                                       : FocusDepth01(focusDistance);
            if (simpleMode)
                workStartCurve = workEndCurve = focusDepth01 * focusSoftness;
            else
            {
                workStartCurve = nearCurve;
                workEndCurve = farCurve;
            }
            bool foreground = blurScope >= 2 && simpleFocusDistance > cachedCamera.nearClipPlane + Mathf.Epsilon;
            aspect = (float)source.width / source.height;
            unit = 1.0f / 512.0f;

            float start = simpleMode ? 1.0f / workStartCurve : workStartCurve;
            float end = simpleMode ? 1.0f / workEndCurve : workEndCurve;
            float range = cachedCamera.farClipPlane - cachedCamera.nearClipPlane;
            depthOfFieldMaterial.SetFloat(EffectParameters.ForegroundExtrude, foregroundPush);
            depthOfFieldMaterial.SetVector(EffectParameters.CurveParameters, new Vector4(start, end, sharpZoneSize / range * 0.5f, focusDepth01));
            depthOfFieldMaterial.SetVector(EffectParameters.InverseSize, new Vector4(1.0f / source.width, 1.0f / source.height, 0, 0));
            depthOfFieldMaterial.SetVector(EffectParameters.DepthParameters, DepthParameters(cachedCamera));

            int d = Divider();
            AcquireTargets(foreground, source, d, LowDivider(d));
            Graphics.Blit(source, source, depthOfFieldMaterial, 3);
            SmoothDownsample(source, mediumTexture);
            BlurLevels(mediumTexture, mediumTexture, 1, 4, spreadLimit);
            BlurBackground(amplifier);

            blurMaterial.SetTexture(EffectParameters.LowBlurTexture, lowTexture);
            blurMaterial.SetTexture(EffectParameters.MediumBlurTexture, mediumTexture);
            Graphics.Blit(null, finalDefocusTexture, blurMaterial, 3);
            if (BokehStagesRun())
                SplatBokeh(bokehSource2, bokehSource, finalDefocusTexture);
            depthOfFieldMaterial.SetTexture(EffectParameters.FinalDefocusTexture, finalDefocusTexture);
            depthOfFieldMaterial.SetTexture(EffectParameters.MediumBlurTexture, mediumTexture);
            Graphics.Blit(source, foreground ? foregroundTexture : destination, depthOfFieldMaterial, showFocus ? 2 : 0);
            if (foreground)
                BlurForegroundOver(source, destination, amplifier);
            ReleaseTargets();
        }

        // The low background blur, with the bokeh sources taken first when
        // the bokeh stages run.
        void BlurBackground(float amplifier)
        {
            if (BokehStagesRun())
            {
                depthOfFieldMaterial.SetVector(EffectParameters.ThresholdVector, new Vector4(spriteContrastCut, spriteBrightnessCut, 0.95f, 0));
                Graphics.Blit(mediumTexture, bokehSource2, depthOfFieldMaterial, 11);
                Graphics.Blit(mediumTexture, lowTexture);
                BlurLevels(lowTexture, lowTexture, blurLevel, 0, amplifier * spreadLimit);
            }
            else
            {
                SmoothDownsample(mediumTexture, lowTexture);
                BlurLevels(lowTexture, lowTexture, blurLevel, 0, spreadLimit);
            }
        }

        void BlurForegroundOver(RenderTexture source, RenderTexture destination, float amplifier)
        {
            Graphics.Blit(foregroundTexture, source, depthOfFieldMaterial, 5);
            SmoothDownsample(source, mediumTexture);
            BlurForeground(mediumTexture, mediumTexture, 1, 2, spreadLimit);
            if (BokehStagesRun())
            {
                depthOfFieldMaterial.SetVector(EffectParameters.ThresholdVector, new Vector4(0.5f * spriteContrastCut, spriteBrightnessCut, 0, 0));
                Graphics.Blit(mediumTexture, bokehSource2, depthOfFieldMaterial, 11);
                Graphics.Blit(mediumTexture, lowTexture);
                BlurForeground(lowTexture, lowTexture, blurLevel, 1, amplifier * spreadLimit);
            }
            else
                BlurForeground(mediumTexture, lowTexture, blurLevel, 1, spreadLimit);
            Graphics.Blit(lowTexture, finalDefocusTexture);
            depthOfFieldMaterial.SetTexture(EffectParameters.ForegroundDefocusTexture, finalDefocusTexture);
            Graphics.Blit(source, destination, depthOfFieldMaterial, showFocus ? 1 : 4);
            if (BokehStagesRun())
                SplatBokeh(bokehSource2, bokehSource, destination);
        }
    }
}
