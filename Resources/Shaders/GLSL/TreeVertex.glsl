// A terrain's mesh tree as its vertex stage places it (TREE programs). The
// trees of one prototype share one mesh and their renderers' matrices only
// move them to their places, so what makes each tree its own arrives in its
// renderer's property block, in the tree's own (world-aligned) axes about
// its root:
//   "_TreeInstanceScale"      the tree's width, height and width scale (xyz);
//   "_TerrainEngineBendTree"  the rotation its wind sways and leans it by;
//   "_SquashPlaneNormal"      the camera's forward (xyz) and the plane's
//                             constant (w): the plane half the tree's width
//                             in front of its root, where its billboard
//                             stands;
//   "_SquashAmount"           1 for a whole tree, down towards 0.04 as it
//                             fades into its billboard: the share of its
//                             depth it keeps in front of that plane.
// A material drawn without such a block (a tree prefab placed on its own,
// the imposter's picture) keeps its mesh: its properties default to scale 1
// and no squash, and a bend matrix that was never set (all zero) stands for
// no bend.
// A vertex stage takes its object-space vertex and normal as
// KX_OBJECT_VERTEX and KX_OBJECT_NORMAL: the tree's with TREE, else the
// mesh's own.
#ifdef TREE
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _TreeInstanceScale;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;

highp mat4 TreeBend()
{
    return _TerrainEngineBendTree[3][3] == 0.0 ? mat4(1.0) : _TerrainEngineBendTree;
}

// The tree's vertex `vertex` (object space) scaled, swayed and squashed.
highp vec4 TreeVertex(highp vec4 vertex)
{
    highp vec3 p = (TreeBend() * vec4(vertex.xyz * _TreeInstanceScale.xyz, 0.0)).xyz;
    highp float inFront = dot(_SquashPlaneNormal.xyz, p) + _SquashPlaneNormal.w;
    return vec4(mix(p - inFront * _SquashPlaneNormal.xyz, p, _SquashAmount), 1.0);
}

// Its normal `normal` under the same scale and sway (the squash, a fading
// tree's last moment, leaves the light as it was).
mediump vec3 TreeNormal(mediump vec3 normal)
{
    return (TreeBend() * vec4(normal / max(abs(_TreeInstanceScale.xyz), vec3(0.0001)), 0.0)).xyz;
}

#define KX_OBJECT_VERTEX TreeVertex(_glesVertex)
#define KX_OBJECT_NORMAL TreeNormal(_glesNormal)
#else
#define KX_OBJECT_VERTEX _glesVertex
#define KX_OBJECT_NORMAL _glesNormal
#endif
