namespace KyvexEngine.ImageEffects
{
    // Blurs what lies outside a focus range. A first pass writes each
    // pixel's blur amount (from the camera depth and the curve parameters)
    // into the source's alpha in place; then either shader filter passes
    // blur at half or full resolution, or, on devices with compute, the
    // bokeh shader appends one sprite record per bright defocused pixel to
    // the points buffer during a blit and those sprites are drawn as points
    // with an indirect draw over a separable blur. An optional pass blurs
    // the foreground over in-focus areas.
    //
    // The compute buffers live from the first successful check with the
    // sprite blur until OnDisable. Main thread, inside the camera's render.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Camera/Depth of Field (Lens Blur, Scatter, DX11)")]
    public class LensBlurDepthOfFieldEffect : PostEffectBase
    {
        // Show the focus instead of blurring.
        public bool showFocus = false;
        // World distance of the focus plane when there is no focusTarget.
        public float focusDistance = 10.0f;
        // 0..2, clamped every frame (stored).
        public float focusRange = 0.05f;
        // >= 0, raised every frame (stored).
        public float lensAperture = 11.5f;
        public Transform focusTarget;
        // >= 0.1, raised every frame (stored).
        public float blurLimit = 2.0f;
        public bool fullResolution = false;
        // 0 filter blur, 1 sprite blur (compute).
        public int blurMethod = 0;
        // Filter blur: 0 low, 1 medium, 2 high.
        public int sampleQuality = 2;
        public bool blurForeground = false;
        // Width factor of the foreground blur.
        public float foregroundSpread = 1.0f;
        public Shader depthOfFieldShader;
        Material depthOfFieldMaterial;
        public Shader bokehShader;
        Material bokehMaterial;
        // Clamped to 0.005..4 when used.
        public float spriteThreshold = 0.5f;
        public float spriteCutoff = 0.0875f;
        public Texture2D bokehSprite;
        public float spriteScale = 1.2f;
        public float spriteIntensity = 2.5f;
        // The current frame's focus depth, 0..1 of the clip range.
        float focusDepth = 10.0f;
        // Arguments of the sprites' indirect draw: (vertex count, 1, 0, 0).
        ComputeBuffer drawArgumentsBuffer;
        // The sprites appended during the bokeh blit, at most kMaxSprites a frame.
        ComputeBuffer pointsBuffer;
        // The frame's working blur width.
        float blurWidth = 1.0f;

        internal const int kMaxSprites = 90000;
        internal const int kSpriteRecordBytes = 28;
        const int kPointsSlot = 1;

        public override bool PrepareResources()
        {
            VerifySupport(true);
            depthOfFieldMaterial = PrepareMaterial(depthOfFieldShader, depthOfFieldMaterial);
            if (computeSupported && blurMethod == 1)
            {
                bokehMaterial = PrepareMaterial(bokehShader, bokehMaterial);
                CreateBuffers();
            }
            if (!supported)
                WarnDisabled();
            return supported;
        }

        void CreateBuffers()
        {
            if (drawArgumentsBuffer == null)
            {
                drawArgumentsBuffer = new ComputeBuffer(1, 16, ComputeBufferType.IndirectArguments);
                drawArgumentsBuffer.SetData(new int[] { 0, 1, 0, 0 });
            }
            if (pointsBuffer == null)
                pointsBuffer = new ComputeBuffer(kMaxSprites, kSpriteRecordBytes, ComputeBufferType.Append);
        }

        void ReleaseBuffers()
        {
            if (drawArgumentsBuffer != null)
                drawArgumentsBuffer.Release();
            drawArgumentsBuffer = null;
            if (pointsBuffer != null)
                pointsBuffer.Release();
            pointsBuffer = null;
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            GetComponent<Camera>().depthTextureMode |= DepthTextureMode.Depth;
        }

        protected virtual void OnDisable()
        {
            ReleaseBuffers();
            if (depthOfFieldMaterial)
                DestroyImmediate(depthOfFieldMaterial);
            depthOfFieldMaterial = null;
            if (bokehMaterial)
                DestroyImmediate(bokehMaterial);
            bokehMaterial = null;
        }

        // The viewport depth of the point `distance` ahead of the camera,
        // measured from the near plane, over the clip range.
        internal float FocusDepth01(float distance)
        {
            Camera camera = GetComponent<Camera>();
            Vector3 point = camera.transform.position + camera.transform.forward * (distance - camera.nearClipPlane);
            return camera.WorldToViewportPoint(point).z / (camera.farClipPlane - camera.nearClipPlane);
        }

        static RenderTexture HalfSize(RenderTexture x) { return RenderTexture.GetTemporary(x.width >> 1, x.height >> 1, 0, x.format); }

        // Writes the blur amount into target's alpha, in place; with the
        // foreground blurred (and dilateForeground) the blurred foreground's
        // amount spreads over what lies behind it.
        void WriteBlurAmount(RenderTexture target, bool dilateForeground)
        {
            depthOfFieldMaterial.SetTexture(EffectParameters.ForegroundOverlap, null);
            if (!blurForeground || !dilateForeground)
            {
                target.MarkRestoreExpected();
                Graphics.Blit(target, target, depthOfFieldMaterial, 0);
                return;
            }
            RenderTexture a = RenderTexture.GetTemporary(target.width / 2, target.height / 2, 0, target.format);
            Graphics.Blit(target, a, depthOfFieldMaterial, 4);
            float f = blurWidth * foregroundSpread;
            SetOffsets(0, f);
            RenderTexture b = RenderTexture.GetTemporary(a.width, a.height, 0, a.format);
            Graphics.Blit(a, b, depthOfFieldMaterial, 2);
            RenderTexture.ReleaseTemporary(a);
            SetOffsets(f, 0);
            a = RenderTexture.GetTemporary(b.width, b.height, 0, b.format);
            Graphics.Blit(b, a, depthOfFieldMaterial, 2);
            RenderTexture.ReleaseTemporary(b);
            depthOfFieldMaterial.SetTexture(EffectParameters.ForegroundOverlap, a);
            target.MarkRestoreExpected();
            Graphics.Blit(target, target, depthOfFieldMaterial, 13);
            RenderTexture.ReleaseTemporary(a);
        }

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (!PrepareResources())
            {
                Graphics.Blit(source, destination);
                return;
            }
            Camera camera = GetComponent<Camera>();
            lensAperture = Mathf.Max(lensAperture, 0.0f);
            blurLimit = Mathf.Max(blurLimit, 0.1f);
            focusRange = Mathf.Clamp(focusRange, 0.0f, 2.0f);
            blurWidth = Mathf.Max(blurLimit, 0.0f);
            focusDepth = focusTarget ? camera.WorldToViewportPoint(focusTarget.position).z / camera.farClipPlane : FocusDepth01(focusDistance);
            depthOfFieldMaterial.SetVector(EffectParameters.CurveParameters, new Vector4(1.0f, focusRange, lensAperture / 10.0f, focusDepth));
            depthOfFieldMaterial.SetVector(EffectParameters.DepthParameters, DepthParameters(camera));

            if (showFocus)
            {
                WriteBlurAmount(source, true);
                Graphics.Blit(source, destination, depthOfFieldMaterial, 16);
            }
            else if (blurMethod == 1 && bokehMaterial)
            {
                if (fullResolution)
                    SpriteBlurFullResolution(source, destination);
                else
                    SpriteBlurHalfResolution(source, destination);
            }
            else
                FilterBlur(source, destination);
        }

        void FilterBlur(RenderTexture source, RenderTexture destination)
        {
            source.filterMode = FilterMode.Bilinear;
            if (fullResolution)
                blurWidth *= 2.0f;
            WriteBlurAmount(source, true);
            RenderTexture full = HalfSize(source), work = HalfSize(source);
            int blurPass = sampleQuality == 1 || sampleQuality == 2 ? 17 : 11;
            if (fullResolution)
            {
                depthOfFieldMaterial.SetVector(EffectParameters.BlurOffsets, new Vector4(0, blurWidth, 0.025f, blurWidth));
                Graphics.Blit(source, destination, depthOfFieldMaterial, blurPass);
            }
            else
            {
                depthOfFieldMaterial.SetVector(EffectParameters.BlurOffsets, new Vector4(0, blurWidth, 0.1f, blurWidth));
                Graphics.Blit(source, full, depthOfFieldMaterial, 6);
                Graphics.Blit(full, work, depthOfFieldMaterial, blurPass);
                depthOfFieldMaterial.SetTexture(EffectParameters.LowResolution, work);
                depthOfFieldMaterial.SetTexture(EffectParameters.ForegroundOverlap, null);
                float k = (float)source.width / work.width * blurWidth;
                depthOfFieldMaterial.SetVector(EffectParameters.BlurOffsets, new Vector4(k, k, k, k));
                Graphics.Blit(source, destination, depthOfFieldMaterial, sampleQuality == 2 ? 18 : 12);
            }
            RenderTexture.ReleaseTemporary(full);
            RenderTexture.ReleaseTemporary(work);
        }

        // The bokeh material's inputs for the sprite-appending blit.
        void SetSpawnParameters(RenderTexture lowResolution, RenderTexture foreground)
        {
            bokehMaterial.SetTexture(EffectParameters.LowResolution, lowResolution);
            bokehMaterial.SetFloat(EffectParameters.SpawnThreshold, spriteCutoff);
            bokehMaterial.SetVector(EffectParameters.BokehParameters,
                                    new Vector4(spriteScale, spriteIntensity, Mathf.Clamp(spriteThreshold, 0.005f, 4.0f), blurWidth));
            bokehMaterial.SetTexture(EffectParameters.ForegroundMask, foreground);
        }

        // Blits from → to with the bokeh pass that appends sprites.
        void AppendSprites(RenderTexture from, RenderTexture to)
        {
            Graphics.SetRandomWriteTarget(kPointsSlot, pointsBuffer);
            Graphics.Blit(from, to, bokehMaterial, 0);
            Graphics.ClearRandomWriteTargets();
        }

        // Draws the appended sprites as points into target with `pass`.
        void DrawSprites(RenderTexture target, int pass)
        {
            Graphics.SetRenderTarget(target);
            ComputeBuffer.CopyCount(pointsBuffer, drawArgumentsBuffer, 0);
            bokehMaterial.SetBuffer(EffectParameters.PointsBuffer, pointsBuffer);
            bokehMaterial.SetTexture(EffectParameters.MainTexture, bokehSprite);
            bokehMaterial.SetVector(EffectParameters.ScreenParameters, new Vector4(1.0f / target.width, 1.0f / target.height, blurWidth, 0));
            bokehMaterial.SetPass(pass);
            Graphics.DrawProceduralIndirect(MeshTopology.Points, drawArgumentsBuffer, 0);
        }

        // Blur offsets (x, y, 0, width) of a separable pass along x or y:
        // the width is the one offset that is not 0, sign included.
        void SetOffsets(float x, float y) { depthOfFieldMaterial.SetVector(EffectParameters.BlurOffsets, new Vector4(x, y, 0, x + y)); }

        // The half-resolution blur that feeds the sprites' spawn test.
        void BlurLowResolution(RenderTexture from, RenderTexture low1, RenderTexture low2)
        {
            Graphics.Blit(from, low1, depthOfFieldMaterial, 15);
            SetOffsets(0, 1.5f);
            Graphics.Blit(low1, low2, depthOfFieldMaterial, 19);
            SetOffsets(1.5f, 0);
            Graphics.Blit(low2, low1, depthOfFieldMaterial, 19);
        }

        // The foreground blurred both ways (from → via → from), laid over target.
        void BlurForegroundOver(RenderTexture from, RenderTexture via, RenderTexture target)
        {
            float f = foregroundSpread * blurWidth;
            SetOffsets(0, f);
            Graphics.Blit(from, via, depthOfFieldMaterial, 2);
            SetOffsets(f, 0);
            Graphics.Blit(via, from, depthOfFieldMaterial, 2);
            Graphics.Blit(from, target, depthOfFieldMaterial, 3);
        }

        void SpriteBlurFullResolution(RenderTexture source, RenderTexture destination)
        {
            blurWidth = Mathf.Max(blurWidth, 0.1f);
            RenderTexture full = RenderTexture.GetTemporary(source.width, source.height, 0, source.format);
            RenderTexture work = RenderTexture.GetTemporary(source.width, source.height, 0, source.format);
            WriteBlurAmount(source, false);
            RenderTexture low1 = HalfSize(source), low2 = HalfSize(source);
            BlurLowResolution(source, low1, low2);
            if (blurForeground)
                Graphics.Blit(source, low2, depthOfFieldMaterial, 4);
            SetSpawnParameters(low1, blurForeground ? low2 : null);
            AppendSprites(source, full);
            if (blurForeground)
                BlurForegroundOver(low2, low1, full);
            Graphics.Blit(full, work, depthOfFieldMaterial, 20);
            SetOffsets(blurWidth, 0);
            Graphics.Blit(full, source, depthOfFieldMaterial, 5);
            SetOffsets(0, blurWidth);
            Graphics.Blit(source, work, depthOfFieldMaterial, 21);
            DrawSprites(work, 2);
            Graphics.Blit(work, destination);
            RenderTexture.ReleaseTemporary(work);
            RenderTexture.ReleaseTemporary(low1);
            RenderTexture.ReleaseTemporary(low2);
            RenderTexture.ReleaseTemporary(full);
        }

        void SpriteBlurHalfResolution(RenderTexture source, RenderTexture destination)
        {
            RenderTexture full = HalfSize(source), work = HalfSize(source);
            WriteBlurAmount(source, false);
            source.filterMode = FilterMode.Bilinear;
            Graphics.Blit(source, full, depthOfFieldMaterial, 6);
            RenderTexture low1 = HalfSize(full), low2 = HalfSize(full);
            BlurLowResolution(full, low1, low2);
            RenderTexture near = null;
            if (blurForeground)
            {
                near = HalfSize(source);
                Graphics.Blit(source, near, depthOfFieldMaterial, 4);
            }
            SetSpawnParameters(low1, near);
            AppendSprites(full, work);
            RenderTexture.ReleaseTemporary(low1);
            RenderTexture.ReleaseTemporary(low2);
            if (blurForeground)
                BlurForegroundOver(near, full, work);
            SetOffsets(blurWidth, 0);
            Graphics.Blit(work, full, depthOfFieldMaterial, 5);
            SetOffsets(0, blurWidth);
            Graphics.Blit(full, work, depthOfFieldMaterial, 5);
            DrawSprites(work, 1);
            depthOfFieldMaterial.SetTexture(EffectParameters.LowResolution, work);
            depthOfFieldMaterial.SetTexture(EffectParameters.ForegroundOverlap, near);
            float k = blurWidth * source.width / work.width;
            depthOfFieldMaterial.SetVector(EffectParameters.BlurOffsets, new Vector4(k, k, k, k));
            Graphics.Blit(source, destination, depthOfFieldMaterial, 9);
            if (near)
                RenderTexture.ReleaseTemporary(near);
            RenderTexture.ReleaseTemporary(full);
            RenderTexture.ReleaseTemporary(work);
        }
    }
}
