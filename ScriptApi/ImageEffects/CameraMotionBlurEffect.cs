namespace KyvexEngine.ImageEffects
{
    // Blurs the image along the camera's motion between frames. Each
    // pixel's screen-space velocity is rebuilt from the depth texture and
    // the previous frame's view-projection, reduced into tiles (largest
    // velocity per tile, then its neighbourhood), and the image blurred by
    // one of five filters; filter 0 uses one camera-wide blur vector from
    // the camera's rotation and movement instead. Layers in clearedLayers
    // are re-rendered into the velocity buffer with a clearing shader
    // through a hidden camera, found again by name after a scene reload.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Camera/Camera Motion Blur")]
    public class CameraMotionBlurEffect : PostEffectBase
    {
        // 0 camera-wide vector, 1 per-pixel velocity, 2 tiled, 3 tiled on the
        // compute-capable material, 4 tiled with final pass 7.
        public int blurFilter = 2;
        public bool simulateMotion = false;
        public Vector3 simulatedMotion = new Vector3(1, 1, 1);
        public float translationWeight = 0.0f;
        public float rotationWeight = 1.0f;
        // Pixels; at least 2, at most 10 in the tiled filters (stored).
        public float velocityLimit = 8.0f;
        public float velocityFloor = 0.1f;
        public float velocityGain = 0.375f;
        public float depthSoftness = 0.005f;
        // Divisor of the velocity buffer's size, at least 1 when used.
        public int velocityDivisor = 1;
        public LayerMask clearedLayers;
        GameObject hiddenCameraObject;
        public Shader motionBlurShader;
        public Shader computeFilterShader;
        public Shader velocityClearShader;
        Material motionBlurMaterial;
        Material computeFilterMaterial;
        public Texture2D noisePattern;
        public float noiseAmount = 0.05f;
        public bool displayVelocity = false;
        public float displayScale = 1.0f;
        Matrix4x4 currentViewProjection;
        Matrix4x4 previousViewProjection;
        int previousFrame = 0;
        bool wasActive = false;
        Vector3 previousForward = Vector3.forward;
        Vector3 previousUp = Vector3.up;
        Vector3 previousPosition = Vector3.zero;
        Camera cachedCamera;

        const int kMaximumTileRadius = 10;
        internal const string kHiddenCameraPrefix = "MotionBlur Velocity Camera (";
        internal const string kHiddenCameraSuffix = ")";

        public override bool PrepareResources()
        {
            VerifySupport(true, true);
            motionBlurMaterial = PrepareMaterial(motionBlurShader, motionBlurMaterial);
            if (computeSupported && blurFilter == 3)
                computeFilterMaterial = PrepareMaterial(computeFilterShader, computeFilterMaterial);
            if (!supported)
                WarnDisabled();
            return supported;
        }

        protected override void Start()
        {
            PrepareResources();
            if (!cachedCamera)
                cachedCamera = GetComponent<Camera>();
            wasActive = gameObject.activeInHierarchy;
            UpdateViewProjection();
            StoreFrameState();
            wasActive = false;
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (!cachedCamera)
                cachedCamera = GetComponent<Camera>();
            cachedCamera.depthTextureMode |= DepthTextureMode.Depth;
        }

        protected virtual void OnDisable()
        {
            if (motionBlurMaterial)
                DestroyImmediate(motionBlurMaterial);
            motionBlurMaterial = null;
            if (computeFilterMaterial)
                DestroyImmediate(computeFilterMaterial);
            computeFilterMaterial = null;
            if (hiddenCameraObject)
                DestroyImmediate(hiddenCameraObject);
            hiddenCameraObject = null;
        }

        void UpdateViewProjection()
        {
            currentViewProjection = GL.GetGPUProjectionMatrix(cachedCamera.projectionMatrix, true) * cachedCamera.worldToCameraMatrix;
        }

        void StoreFrameState()
        {
            previousViewProjection = currentViewProjection;
            previousForward = transform.forward;
            previousUp = transform.up;
            previousPosition = transform.position;
        }

        void EaseLastPosition()
        {
            previousPosition = Vector3.Slerp(previousPosition, transform.position, 0.75f);
        }

        internal static int DivUp(int x, int d) { return (x + d - 1) / d; }

        internal string HiddenCameraName() { return kHiddenCameraPrefix + cachedCamera.gameObject.name + kHiddenCameraSuffix; }

        Camera AcquireHiddenCamera()
        {
            if (!hiddenCameraObject)
            {
                string name = HiddenCameraName();
                hiddenCameraObject = GameObject.Find(name);
                if (!hiddenCameraObject)
                {
                    hiddenCameraObject = new GameObject(name);
                    hiddenCameraObject.AddComponent<Camera>();
                }
            }
            hiddenCameraObject.hideFlags = HideFlags.DontSave;
            Transform hidden = hiddenCameraObject.transform;
            hidden.position = transform.position;
            hidden.rotation = transform.rotation;
            hidden.localScale = transform.localScale;
            Camera camera = hiddenCameraObject.GetComponent<Camera>();
            camera.CopyFrom(cachedCamera);
            camera.enabled = false;
            camera.depthTextureMode = DepthTextureMode.None;
            camera.clearFlags = CameraClearFlags.Nothing;
            return camera;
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
            if (blurFilter == 0)
                EaseLastPosition();
            RenderTextureFormat format = EffectDevice.supportsFormat(RenderTextureFormat.RGHalf) ? RenderTextureFormat.RGHalf : RenderTextureFormat.ARGBHalf;
            // A divisor below 1 would make a buffer of no texels.
            int divisor = Mathf.Max(1, velocityDivisor);
            RenderTexture velocity = RenderTexture.GetTemporary(DivUp(source.width, divisor), DivUp(source.height, divisor), 0, format);
            velocityLimit = Mathf.Max(2.0f, velocityLimit);
            if (blurFilter == 2 || blurFilter == 4 || (blurFilter == 3 && !computeFilterMaterial))
                velocityLimit = Mathf.Min(velocityLimit, kMaximumTileRadius);
            int m = (int)velocityLimit;
            int tileWidth = DivUp(velocity.width, m), tileHeight = DivUp(velocity.height, m);
            float effectiveMax = velocity.width / tileWidth;
            RenderTexture tiles = RenderTexture.GetTemporary(tileWidth, tileHeight, 0, format);
            RenderTexture neighbours = RenderTexture.GetTemporary(tileWidth, tileHeight, 0, format);
            velocity.filterMode = FilterMode.Point;
            tiles.filterMode = FilterMode.Point;
            neighbours.filterMode = FilterMode.Point;
            if (noisePattern)
                noisePattern.filterMode = FilterMode.Point;
            source.wrapMode = TextureWrapMode.Clamp;
            velocity.wrapMode = TextureWrapMode.Clamp;
            neighbours.wrapMode = TextureWrapMode.Clamp;
            tiles.wrapMode = TextureWrapMode.Clamp;

            UpdateViewProjection();
            if (gameObject.activeInHierarchy && !wasActive)
                StoreFrameState();
            wasActive = gameObject.activeInHierarchy;

            Matrix4x4 inverse = currentViewProjection.inverse;
            motionBlurMaterial.SetMatrix(EffectParameters.InverseViewProjection, inverse);
            motionBlurMaterial.SetMatrix(EffectParameters.PreviousViewProjection, previousViewProjection);
            motionBlurMaterial.SetMatrix(EffectParameters.PreviousTimesInverse, previousViewProjection * inverse);
            motionBlurMaterial.SetFloat(EffectParameters.MaxVelocity, effectiveMax);
            motionBlurMaterial.SetFloat(EffectParameters.MaxRadius, effectiveMax);
            motionBlurMaterial.SetFloat(EffectParameters.MinVelocity, velocityFloor);
            motionBlurMaterial.SetFloat(EffectParameters.VelocityGain, velocityGain);
            motionBlurMaterial.SetFloat(EffectParameters.NoiseAmount, noiseAmount);
            motionBlurMaterial.SetTexture(EffectParameters.NoiseTexture, noisePattern);
            motionBlurMaterial.SetTexture(EffectParameters.VelocityTexture, velocity);
            motionBlurMaterial.SetTexture(EffectParameters.NeighbourTexture, neighbours);
            motionBlurMaterial.SetTexture(EffectParameters.TileTexture, tiles);

            if (simulateMotion)
            {
                Matrix4x4 offset = Matrix4x4.TRS(simulatedMotion * 0.3333f, Quaternion.identity, Vector3.one);
                previousViewProjection = GL.GetGPUProjectionMatrix(cachedCamera.projectionMatrix, true) * offset * cachedCamera.worldToCameraMatrix;
                motionBlurMaterial.SetMatrix(EffectParameters.PreviousViewProjection, previousViewProjection);
                motionBlurMaterial.SetMatrix(EffectParameters.PreviousTimesInverse, previousViewProjection * inverse);
            }

            if (blurFilter != 0)
            {
                Graphics.Blit(source, velocity, motionBlurMaterial, 0);
                if (clearedLayers.value != 0)
                {
                    Camera hidden = AcquireHiddenCamera();
                    if (hidden && velocityClearShader && velocityClearShader.isSupported)
                    {
                        hidden.targetTexture = velocity;
                        hidden.cullingMask = clearedLayers.value;
                        hidden.RenderWithShader(velocityClearShader, "");
                    }
                }
            }
            else
                motionBlurMaterial.SetVector(EffectParameters.BlurDirection, CameraBlurVector(source.width));

            if (!simulateMotion && Time.frameCount != previousFrame)
            {
                previousFrame = Time.frameCount;
                StoreFrameState();
            }
            source.filterMode = FilterMode.Bilinear;

            if (displayVelocity)
            {
                motionBlurMaterial.SetFloat(EffectParameters.DisplayScale, displayScale);
                Graphics.Blit(velocity, destination, motionBlurMaterial, 1);
            }
            else if (blurFilter == 3 && computeFilterMaterial)
            {
                computeFilterMaterial.SetFloat(EffectParameters.MinVelocity, velocityFloor);
                computeFilterMaterial.SetFloat(EffectParameters.VelocityGain, velocityGain);
                computeFilterMaterial.SetFloat(EffectParameters.NoiseAmount, noiseAmount);
                computeFilterMaterial.SetTexture(EffectParameters.NoiseTexture, noisePattern);
                computeFilterMaterial.SetTexture(EffectParameters.VelocityTexture, velocity);
                computeFilterMaterial.SetTexture(EffectParameters.NeighbourTexture, neighbours);
                computeFilterMaterial.SetFloat(EffectParameters.SoftDepth, Mathf.Max(0.00025f, depthSoftness));
                computeFilterMaterial.SetFloat(EffectParameters.MaxRadius, effectiveMax);
                Graphics.Blit(velocity, tiles, computeFilterMaterial, 0);
                Graphics.Blit(tiles, neighbours, computeFilterMaterial, 1);
                Graphics.Blit(source, destination, computeFilterMaterial, 2);
            }
            else if (blurFilter == 2 || blurFilter == 3 || blurFilter == 4)
            {
                motionBlurMaterial.SetFloat(EffectParameters.SoftDepth, Mathf.Max(0.00025f, depthSoftness));
                Graphics.Blit(velocity, tiles, motionBlurMaterial, 2);
                Graphics.Blit(tiles, neighbours, motionBlurMaterial, 3);
                Graphics.Blit(source, destination, motionBlurMaterial, blurFilter == 4 ? 7 : 4);
            }
            else
                Graphics.Blit(source, destination, motionBlurMaterial, blurFilter == 0 ? 6 : 5);

            RenderTexture.ReleaseTemporary(velocity);
            RenderTexture.ReleaseTemporary(tiles);
            RenderTexture.ReleaseTemporary(neighbours);
        }

        // The camera-wide blur vector of filter 0 from the rotation and
        // movement since the remembered frame.
        Vector4 CameraBlurVector(int sourceWidth)
        {
            float fov = cachedCamera.fieldOfView;
            if (simulateMotion)
                return new Vector4(simulatedMotion.y, simulatedMotion.x, 0, simulatedMotion.z) * 0.5f * fov;
            float a = sourceWidth * 0.75f;
            float lookUpDown = Vector3.Dot(transform.up, Vector3.up);
            float forwardAngle = Vector3.Angle(transform.forward, previousForward);
            float x = rotationWeight * Vector3.Angle(transform.up, previousUp) / fov * a;
            float y = rotationWeight * lookUpDown * forwardAngle / fov * a;
            float z = rotationWeight * (1.0f - lookUpDown) * forwardAngle / fov * a;
            float w = 0.0f;
            Vector3 d = previousPosition - transform.position;
            if (d.magnitude > Mathf.Epsilon && translationWeight > Mathf.Epsilon)
            {
                float b = sourceWidth * 0.5f;
                w = translationWeight * Vector3.Dot(transform.forward, d) * b;
                x += translationWeight * Vector3.Dot(transform.up, d) * b;
                y += translationWeight * Vector3.Dot(transform.right, d) * b;
            }
            return new Vector4(x, y, z, w);
        }
    }
}
