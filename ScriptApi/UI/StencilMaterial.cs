using System;
using System.Collections.Generic;
using KyvexEngine.Rendering;

namespace KyvexEngine.UI
{
    // A reference-counted cache of copies of materials that differ from their
    // base material only in stencil and colour-mask settings: graphics that
    // share a base material and the same settings share one copy. Every Add
    // that hands out a copy is matched by one Remove of it; the last Remove
    // destroys the copy (at the end of the frame in the player). A base
    // material that is none, that needs no change (stencil ID 0 with all
    // colour channels), or whose shader lacks one of the stencil properties
    // comes back unchanged and uncounted. Lookup is a linear scan, one entry
    // per key in use. Main thread only.
    public static class StencilMaterial
    {
        // The properties of the UI shaders ("UI/Default") that the copies set.
        const string kStencilRef = "_StencilRef";
        const string kStencilPass = "_StencilPass";
        const string kStencilCompare = "_StencilCompare";
        const string kStencilReadMask = "_StencilReadMask";
        const string kStencilWriteMask = "_StencilWriteMask";
        const string kColorWriteMask = "_ColorWriteMask";
        const string kAlphaClip = "_AlphaClip";

        static readonly string[] s_RequiredProperties = { kStencilRef, kStencilPass, kStencilCompare, kStencilReadMask, kStencilWriteMask, kColorWriteMask };

        class MatEntry
        {
            public Material baseMat;
            public Material customMat;
            public int count;
            public int stencilId;
            public StencilOp operation = StencilOp.Keep;
            public CompareFunction compareFunction = CompareFunction.Always;
            public int readMask;
            public int writeMask;
            public bool useAlphaClip;
            public ColorWriteMask colorMask;

            public bool Matches(Material baseMaterial, int id, StencilOp op, CompareFunction compare, ColorWriteMask color, int read, int write)
            {
                return baseMat == baseMaterial && stencilId == id && operation == op && compareFunction == compare &&
                       readMask == read && writeMask == write && colorMask == color;
            }
        }

        static readonly List<MatEntry> m_List = new List<MatEntry>();

        [Obsolete("Use Material.Add instead.", true)]
        public static Material Add(Material baseMat, int stencilID) { return null; }

        public static Material Add(Material baseMat, int stencilID, StencilOp operation, CompareFunction compareFunction, ColorWriteMask colorWriteMask)
        {
            return Add(baseMat, stencilID, operation, compareFunction, colorWriteMask, 255, 255);
        }

        public static Material Add(Material baseMat, int stencilID, StencilOp operation, CompareFunction compareFunction, ColorWriteMask colorWriteMask,
                                   int readMask, int writeMask)
        {
            if ((stencilID <= 0 && colorWriteMask == ColorWriteMask.All) || baseMat == null)
                return baseMat;
            for (int i = 0; i < s_RequiredProperties.Length; i++)
            {
                if (!baseMat.HasProperty(s_RequiredProperties[i]))
                {
                    Debug.LogWarning(string.Format(UITexts.StencilPropertyMissing, baseMat.name, s_RequiredProperties[i]), baseMat);
                    return baseMat;
                }
            }
            for (int i = 0; i < m_List.Count; ++i)
            {
                MatEntry existing = m_List[i];
                if (existing.Matches(baseMat, stencilID, operation, compareFunction, colorWriteMask, readMask, writeMask))
                {
                    ++existing.count;
                    return existing.customMat;
                }
            }

            MatEntry entry = new MatEntry();
            entry.count = 1;
            entry.baseMat = baseMat;
            entry.customMat = new Material(baseMat);
            entry.customMat.hideFlags = HideFlags.HideAndDontSave;
            entry.stencilId = stencilID;
            entry.operation = operation;
            entry.compareFunction = compareFunction;
            entry.readMask = readMask;
            entry.writeMask = writeMask;
            entry.colorMask = colorWriteMask;
            entry.useAlphaClip = operation != StencilOp.Keep && writeMask > 0;

            entry.customMat.name = string.Format(UITexts.StencilMaterialName, stencilID, operation, compareFunction, writeMask, readMask,
                                                 colorWriteMask, entry.useAlphaClip, baseMat.name);
            entry.customMat.SetInt(kStencilRef, stencilID);
            entry.customMat.SetInt(kStencilPass, (int)operation);
            entry.customMat.SetInt(kStencilCompare, (int)compareFunction);
            entry.customMat.SetInt(kStencilReadMask, readMask);
            entry.customMat.SetInt(kStencilWriteMask, writeMask);
            entry.customMat.SetInt(kColorWriteMask, (int)colorWriteMask);
            entry.customMat.SetInt(kAlphaClip, entry.useAlphaClip ? 1 : 0);
            m_List.Add(entry);
            return entry.customMat;
        }

        // One use less of a copy; the last destroys it. Anything else: nothing.
        public static void Remove(Material customMat)
        {
            if (customMat == null)
                return;
            for (int i = 0; i < m_List.Count; ++i)
            {
                MatEntry entry = m_List[i];
                if (entry.customMat != customMat)
                    continue;
                if (--entry.count == 0)
                {
                    UIObjectUtility.DestroyImmediate(entry.customMat);
                    entry.baseMat = null;
                    m_List.RemoveAt(i);
                }
                return;
            }
        }

        // Destroys every copy, whatever its count, and empties the cache.
        public static void ClearAll()
        {
            for (int i = 0; i < m_List.Count; ++i)
            {
                MatEntry entry = m_List[i];
                UIObjectUtility.DestroyImmediate(entry.customMat);
                entry.baseMat = null;
            }
            m_List.Clear();
        }
    }
}
