using System;
using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // The base of the raycasters: each answers which objects of its kind
    // lie under a pointer position, as results appended to a list. A
    // raycaster takes part while it is enabled; its two priorities order
    // its hits against other raycasters' (the smallest integer, that is
    // none, unless a raycaster says otherwise). Main thread only.
    public abstract class BaseRaycaster : UIBehaviour
    {
        // Appends the hits at eventData.position.
        public abstract void Raycast(PointerEventData eventData, List<RaycastResult> resultAppendList);

        // The camera hits are measured from; null when there is none.
        public abstract Camera eventCamera { get; }

        [Obsolete("Please use sortOrderPriority and renderOrderPriority", false)]
        public virtual int priority { get { return 0; } }

        public virtual int sortOrderPriority { get { return int.MinValue; } }

        public virtual int renderOrderPriority { get { return int.MinValue; } }

        public override string ToString()
        {
            return "Name: " + gameObject + "\n" + "eventCamera: " + eventCamera + "\n" + "sortOrderPriority: " + sortOrderPriority +
                   "\n" + "renderOrderPriority: " + renderOrderPriority;
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            RaycasterManager.AddRaycaster(this);
        }

        protected override void OnDisable()
        {
            RaycasterManager.RemoveRaycasters(this);
            base.OnDisable();
        }
    }
}
