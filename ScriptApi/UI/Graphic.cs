using System;
using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // The base of everything the UI draws. A graphic keeps two dirty flags
    // (vertices, material), queues itself with the canvas update registry
    // when one is raised, and in the registry's pre-render stage rebuilds its
    // mesh into the one worker mesh that all graphics share, lets the mesh
    // modifiers and material modifiers of its game object rewrite the result,
    // and hands mesh, material and texture to the canvas renderer beside it,
    // which copies the mesh. It registers with the graphic registry under its
    // canvas while enabled, answers the default hit test, and cross-fades its
    // canvas renderer's colour through a tween runner.
    //
    // Main thread only: the worker mesh, white texture and default material
    // are shared without locks, which holds because graphics rebuild one
    // after the other inside the registry's update.
    [SingleInstance]
    [RequiredComponent(typeof(CanvasRenderer))]
    [RequiredComponent(typeof(RectTransform))]
    public abstract class Graphic : UIBehaviour, ICanvasElement
    {
        static protected Material s_DefaultUI = null;
        static protected Texture2D s_WhiteTexture = null;
        static Mesh s_Mesh;

        [FormerlySerializedAs("m_Mat")]
        [SerializeField] protected Material m_Material;
        [SerializeField] Color m_Color = Color.white;
        [SerializeField] bool m_RaycastTarget = true;

        RectTransform m_RectTransform;
        CanvasRenderer m_CanvasRender;
        Canvas m_Canvas;
        bool m_VertsDirty;
        bool m_MaterialDirty;

        protected EngineAction m_OnDirtyLayoutCallback;
        protected EngineAction m_OnDirtyVertsCallback;
        protected EngineAction m_OnDirtyMaterialCallback;

        readonly TweenRunner<ColorTween> m_ColorTweenRunner;

        protected Graphic()
        {
            m_ColorTweenRunner = new TweenRunner<ColorTween>();
            m_ColorTweenRunner.Init(this);
        }

        // The material of graphics without one of their own.
        public static Material defaultGraphicMaterial
        {
            get
            {
                if (s_DefaultUI == null)
                    s_DefaultUI = Canvas.GetDefaultCanvasMaterial();
                return s_DefaultUI;
            }
        }

        // Every graphic's scratch mesh: valid only until the next graphic rebuilds.
        protected static Mesh workerMesh
        {
            get
            {
                if (s_Mesh == null)
                {
                    s_Mesh = new Mesh();
                    s_Mesh.name = UITexts.WorkerMeshName;
                    s_Mesh.hideFlags = HideFlags.HideAndDontSave;
                }
                return s_Mesh;
            }
        }

        // A change of any channel, by exact comparison, marks the vertices.
        public Color color
        {
            get { return m_Color; }
            set
            {
                if (SameColor(m_Color, value))
                    return;
                m_Color = value;
                SetVerticesDirty();
            }
        }

        public bool raycastTarget { get { return m_RaycastTarget; } set { m_RaycastTarget = value; } }

        // Place in its canvas's draw order; -1 until the canvas placed it.
        public int depth { get { return canvasRenderer.absoluteDepth; } }

        public RectTransform rectTransform
        {
            get
            {
                if ((object)m_RectTransform == null)
                    m_RectTransform = GetComponent<RectTransform>();
                return m_RectTransform;
            }
        }

        // The nearest canvas on this object or above, as last found; none when
        // there never was one.
        public Canvas canvas
        {
            get
            {
                if (m_Canvas == null)
                    CacheCanvas();
                return m_Canvas;
            }
        }

        public CanvasRenderer canvasRenderer
        {
            get
            {
                if (m_CanvasRender == null)
                    m_CanvasRender = GetComponent<CanvasRenderer>();
                return m_CanvasRender;
            }
        }

        public virtual Material defaultMaterial { get { return defaultGraphicMaterial; } }

        public virtual Material material
        {
            get { return m_Material != null ? m_Material : defaultMaterial; }
            set
            {
                if (m_Material == value)
                    return;
                m_Material = value;
                SetMaterialDirty();
            }
        }

        // The material after every material modifier of the game object, in component order.
        public virtual Material materialForRendering
        {
            get
            {
                List<Component> components = ListPool<Component>.Get();
                try
                {
                    GetComponents(typeof(IMaterialModifier), components);
                    Material current = material;
                    for (int i = 0; i < components.Count; i++)
                        current = ((IMaterialModifier)components[i]).GetModifiedMaterial(current);
                    return current;
                }
                finally
                {
                    ListPool<Component>.Release(components);
                }
            }
        }

        public virtual Texture mainTexture { get { return s_WhiteTexture; } }

        public virtual void SetAllDirty()
        {
            SetLayoutDirty();
            SetVerticesDirty();
            SetMaterialDirty();
        }

        public virtual void SetLayoutDirty()
        {
            if (!IsActive())
                return;
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
            if (m_OnDirtyLayoutCallback != null)
                m_OnDirtyLayoutCallback();
        }

        public virtual void SetVerticesDirty()
        {
            if (!IsActive())
                return;
            m_VertsDirty = true;
            CanvasUpdateRegistry.RegisterForGraphicRebuild(this);
            if (m_OnDirtyVertsCallback != null)
                m_OnDirtyVertsCallback();
        }

        public virtual void SetMaterialDirty()
        {
            if (!IsActive())
                return;
            m_MaterialDirty = true;
            CanvasUpdateRegistry.RegisterForGraphicRebuild(this);
            if (m_OnDirtyMaterialCallback != null)
                m_OnDirtyMaterialCallback();
        }

        protected override void OnRectTransformDimensionsChange()
        {
            if (!gameObject.activeInHierarchy)
                return;
            SetVerticesDirty();
            if (!CanvasUpdateRegistry.IsRebuildingLayout())
                SetLayoutDirty();
        }

        protected override void OnBeforeTransformParentChanged()
        {
            GraphicRegistry.UnregisterGraphicForCanvas(canvas, this);
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
        }

        protected override void OnTransformParentChanged()
        {
            if (!IsActive())
                return;
            CacheCanvas();
            GraphicRegistry.RegisterGraphicForCanvas(canvas, this);
            SetAllDirty();
        }

        // A canvas of this object or above, nearest first, skipping inactive
        // objects; without one the cached canvas stays as it was.
        void CacheCanvas()
        {
            List<Canvas> list = ListPool<Canvas>.Get();
            try
            {
                gameObject.GetComponentsInParent(false, list);
                if (list.Count > 0)
                    m_Canvas = list[0];
            }
            finally
            {
                ListPool<Canvas>.Release(list);
            }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            CacheCanvas();
            GraphicRegistry.RegisterGraphicForCanvas(canvas, this);
            if (s_WhiteTexture == null)
                s_WhiteTexture = Texture2D.whiteTexture;
            SetAllDirty();
        }

        protected override void OnDisable()
        {
            GraphicRegistry.UnregisterGraphicForCanvas(canvas, this);
            CanvasUpdateRegistry.UnregisterFromRebuild(this);
            if (canvasRenderer != null)
                canvasRenderer.Clear();
            LayoutRebuilder.MarkLayoutForRebuild(rectTransform);
            base.OnDisable();
        }

        protected override void OnCanvasHierarchyChanged()
        {
            Canvas previous = m_Canvas;
            CacheCanvas();
            if (previous != m_Canvas)
            {
                GraphicRegistry.UnregisterGraphicForCanvas(previous, this);
                GraphicRegistry.RegisterGraphicForCanvas(canvas, this);
            }
        }

        protected override void OnDidApplyAnimationProperties() { SetAllDirty(); }

        // In the pre-render stage only, geometry before material; a culled
        // graphic keeps its flags for a later rebuild.
        public virtual void Rebuild(CanvasUpdate update)
        {
            bool culled = canvasRenderer.cull;
            if (update != CanvasUpdate.PreRender || culled)
                return;
            if (m_VertsDirty)
            {
                UpdateGeometry();
                m_VertsDirty = false;
            }
            if (m_MaterialDirty)
            {
                UpdateMaterial();
                m_MaterialDirty = false;
            }
        }

        protected virtual void UpdateMaterial()
        {
            if (!IsActive())
                return;
            canvasRenderer.materialCount = 1;
            canvasRenderer.SetMaterial(materialForRendering, 0);
            canvasRenderer.SetTexture(mainTexture);
        }

        // A rect with a negative side is not populated, and the worker mesh is
        // emptied instead: it would otherwise still hold the last graphic's
        // geometry, which this one's renderer would then show.
        protected virtual void UpdateGeometry()
        {
            if (rectTransform != null && rectTransform.rect.width >= 0 && rectTransform.rect.height >= 0)
                OnPopulateMesh(workerMesh);
            else
                workerMesh.Clear();
            List<Component> components = ListPool<Component>.Get();
            try
            {
                GetComponents(typeof(IMeshModifier), components);
                for (int i = 0; i < components.Count; i++)
                    ((IMeshModifier)components[i]).ModifyMesh(workerMesh);
            }
            finally
            {
                ListPool<Component>.Release(components);
            }
            canvasRenderer.SetMesh(workerMesh);
        }

        [Obsolete("Use OnPopulateMesh instead.", true)]
        protected virtual void OnFillVBO(List<UIVertex> vbo) { }

        // One quad over the pixel-adjusted rect in the graphic's colour, UV 0..1.
        protected virtual void OnPopulateMesh(Mesh m)
        {
            Rect r = GetPixelAdjustedRect();
            float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
            Color32 c = color;
            using (VertexHelper vh = new VertexHelper())
            {
                vh.AddVert(new Vector3(x0, y0), c, new Vector2(0f, 0f));
                vh.AddVert(new Vector3(x0, y1), c, new Vector2(0f, 1f));
                vh.AddVert(new Vector3(x1, y1), c, new Vector2(1f, 1f));
                vh.AddVert(new Vector3(x1, y0), c, new Vector2(1f, 0f));
                vh.AddTriangle(0, 1, 2);
                vh.AddTriangle(2, 3, 0);
                vh.FillMesh(m);
            }
        }

        public virtual void SetNativeSize() { }

        // Every raycast filter on this object and above must accept the point;
        // past a canvas group that ignores its parents, groups further up are
        // not asked (other filters still are).
        public virtual bool Raycast(Vector2 sp, Camera eventCamera)
        {
            if (!isActiveAndEnabled)
                return false;
            List<Component> components = ListPool<Component>.Get();
            try
            {
                bool ignoreParentGroups = false;
                for (Transform t = transform; t != null; t = t.parent)
                {
                    t.GetComponents(components);
                    for (int i = 0; i < components.Count; i++)
                    {
                        ICanvasRaycastFilter filter = components[i] as ICanvasRaycastFilter;
                        if (filter == null)
                            continue;
                        CanvasGroup group = components[i] as CanvasGroup;
                        if (group != null)
                        {
                            if (ignoreParentGroups)
                                continue;
                            ignoreParentGroups = group.ignoreParentGroups;
                        }
                        if (!filter.IsRaycastLocationValid(sp, eventCamera))
                            return false;
                    }
                }
                return true;
            }
            finally
            {
                ListPool<Component>.Release(components);
            }
        }

        bool PixelPerfect() { return canvas != null && canvas.pixelPerfect; }

        public Vector2 PixelAdjustPoint(Vector2 point)
        {
            return PixelPerfect() ? RectTransformUtility.PixelAdjustPoint(point, transform, canvas) : point;
        }

        public Rect GetPixelAdjustedRect()
        {
            return PixelPerfect() ? RectTransformUtility.PixelAdjustRect(rectTransform, canvas) : rectTransform.rect;
        }

        public void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
        {
            CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha, true);
        }

        // Tweens the canvas renderer's colour (never `color`; the two multiply
        // when the canvas draws). Nothing when it already has the target colour,
        // which leaves a running tween running.
        public void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
        {
            if (canvasRenderer == null || (!useRGB && !useAlpha))
                return;
            Color current = canvasRenderer.GetColor();
            if (SameColor(current, targetColor))
                return;
            ColorTweenMode mode = useRGB && useAlpha ? ColorTweenMode.All : useRGB ? ColorTweenMode.RGB : ColorTweenMode.Alpha;
            ColorTween tween = new ColorTween
            {
                startColor = current,
                targetColor = targetColor,
                duration = duration,
                ignoreTimeScale = ignoreTimeScale,
                tweenMode = mode
            };
            tween.AddOnChangedCallback(canvasRenderer.SetColor);
            m_ColorTweenRunner.StartTween(tween);
        }

        public void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
        {
            CrossFadeColor(CreateColorFromAlpha(alpha), duration, ignoreTimeScale, true, false);
        }

        public static Color CreateColorFromAlpha(float alpha) { return new Color(0f, 0f, 0f, alpha); }

        static bool SameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

        public void RegisterDirtyLayoutCallback(EngineAction action) { m_OnDirtyLayoutCallback += action; }
        public void UnregisterDirtyLayoutCallback(EngineAction action) { m_OnDirtyLayoutCallback -= action; }
        public void RegisterDirtyVerticesCallback(EngineAction action) { m_OnDirtyVertsCallback += action; }
        public void UnregisterDirtyVerticesCallback(EngineAction action) { m_OnDirtyVertsCallback -= action; }
        public void RegisterDirtyMaterialCallback(EngineAction action) { m_OnDirtyMaterialCallback += action; }
        public void UnregisterDirtyMaterialCallback(EngineAction action) { m_OnDirtyMaterialCallback -= action; }

        Transform ICanvasElement.transform { get { return transform; } }
        bool ICanvasElement.IsDestroyed() { return IsDestroyed(); }
    }
}
