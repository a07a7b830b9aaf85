"""Writes the description of the humanoid scene (Samples/Tests/Humanoid):
python3 HumanoidScene.py <scripts folder> <description to write>.

Five block figures stand in a row on a grey floor, seen from their right
side by an orthographic camera at (6, 1, 0) looking along -x (half-height
2, so 120 pixels a unit on the 320 x 480 screen, +z to the right). Each is
a humanoid rig of 21 human bones in a T-pose (facing +z, its left at -x),
every bone a game object with a coloured box toward the next bone: the
body green, the head yellow, the left limbs red and the right limbs blue.
Each rig's avatar line maps the bones by name and index; the clips key
muscles alone (the builder stands the body at its avatar's height):

- "Walker" (z -1, hips at 1): its controller plays Idle (arms down) for 1 s,
  then fades over 0.25 s into Walk, whose legs swing 0.15 of a quarter turn
  to either side each second with an OnStep event at its middle;
- "Tall" (z -0.33): legs 1.3 times and the upper body 0.85 times Walker's,
  under the same controller and clips;
- "Waver" (z 0.33): Idle under an override layer at weight 0.5 whose clip
  raises the right arm to 0.6, and an additive layer that nods the head
  down by 0.5;
- "Strider" (z 1), turned to face the camera (+x), applies root motion: its
  walk moves the body forward by 0.5 of its height a second;
- "Runner", the same 1.5 behind it, blends that walk (1 s) half and half
  with a run of 0.5 s that moves the body as far in its half second: the
  blend lasts 0.75 s and moves the body 0.5 of its height in that time,
  4/3 of the Strider's pace.

BoneProbe logs every figure's bones each frame; StepListener logs OnStep.
HumanoidCheck.py checks the log and the presented frames."""
import sys

# name, human bone index, parent, T-pose offset from the parent, colour
BONES = [
    ("Hips", 0, None, (0, 1.0, 0), "body"),
    ("LeftUpperLeg", 1, "Hips", (-0.1, -0.05, 0), "left"),
    ("RightUpperLeg", 2, "Hips", (0.1, -0.05, 0), "right"),
    ("LeftLowerLeg", 3, "LeftUpperLeg", (0, -0.45, 0), "left"),
    ("RightLowerLeg", 4, "RightUpperLeg", (0, -0.45, 0), "right"),
    ("LeftFoot", 5, "LeftLowerLeg", (0, -0.42, 0), "left"),
    ("RightFoot", 6, "RightLowerLeg", (0, -0.42, 0), "right"),
    ("Spine", 7, "Hips", (0, 0.1, 0), "body"),
    ("Chest", 8, "Spine", (0, 0.2, 0), "body"),
    ("Neck", 9, "Chest", (0, 0.2, 0), "body"),
    ("Head", 10, "Neck", (0, 0.1, 0), "head"),
    ("LeftShoulder", 11, "Chest", (-0.05, 0.15, 0), "left"),
    ("RightShoulder", 12, "Chest", (0.05, 0.15, 0), "right"),
    ("LeftUpperArm", 13, "LeftShoulder", (-0.13, 0, 0), "left"),
    ("RightUpperArm", 14, "RightShoulder", (0.13, 0, 0), "right"),
    ("LeftLowerArm", 15, "LeftUpperArm", (-0.27, 0, 0), "left"),
    ("RightLowerArm", 16, "RightUpperArm", (0.27, 0, 0), "right"),
    ("LeftHand", 17, "LeftLowerArm", (-0.25, 0, 0), "left"),
    ("RightHand", 18, "RightLowerArm", (0.25, 0, 0), "right"),
    ("LeftToes", 19, "LeftFoot", (0, -0.06, 0.12), "left"),
    ("RightToes", 20, "RightFoot", (0, -0.06, 0.12), "right"),
]
COLOURS = {"body": (0.1, 0.8, 0.1), "left": (0.9, 0.1, 0.1), "right": (0.1, 0.2, 0.9), "head": (0.9, 0.9, 0.1),
           "floor": (0.6, 0.6, 0.6)}
LEG_BONES = ("Leg", "Foot", "Toes")

# name, z, (leg scale, upper-body scale), avatar ID, controller ID, root motion, facing the camera
FIGURES = [
    ("Walker", -1.0, (1.0, 1.0), 100, 120, False, False),
    ("Tall", -0.33, (1.3, 0.85), 101, 120, False, False),
    ("Waver", 0.33, (1.0, 1.0), 102, 121, False, False),
    ("Strider", 1.0, (1.0, 1.0), 103, 122, True, True),
    ("Runner", 1.0, (1.0, 1.0), 104, 123, True, True),
]
# Where a figure's root stands in x (the Runner starts behind the Strider).
START_X = {"Runner": -1.5}

# Muscles by their Animator attribute index.
LEFT_UPPER_LEG_FRONT_BACK = 60
RIGHT_UPPER_LEG_FRONT_BACK = 68
HEAD_NOD = 51
LEFT_ARM_DOWN_UP = 78
RIGHT_ARM_DOWN_UP = 87
ROOT_T_Z = 9

ARMS_DOWN = f"muscle {LEFT_ARM_DOWN_UP} 0,-0.8 1,-0.8 muscle {RIGHT_ARM_DOWN_UP} 0,-0.8 1,-0.8"
LEGS_SWING = (f"muscle {LEFT_UPPER_LEG_FRONT_BACK} 0,0.15 0.5,-0.15 1,0.15 "
              f"muscle {RIGHT_UPPER_LEG_FRONT_BACK} 0,-0.15 0.5,0.15 1,-0.15")
ASSETS = f"""clip 110 Idle length 1 loop on {ARMS_DOWN}
clip 111 Walk length 1 loop on {LEGS_SWING} {ARMS_DOWN} event 0.5 OnStep int 1
clip 112 Wave length 1 loop on muscle {LEFT_ARM_DOWN_UP} 0,-0.8 1,-0.8 muscle {RIGHT_ARM_DOWN_UP} 0,0.6 1,0.6
clip 113 Nod length 1 loop on muscle {HEAD_NOD} 0,-0.5 1,-0.5
clip 114 Stride length 1 loop on {LEGS_SWING} {ARMS_DOWN} muscle {ROOT_T_Z} 0,0 1,0.5
controller 120 Steps state Idle 110 state Walk 111 transition Idle Walk duration 0.25 exit-time 1
controller 121 Greeting state Idle 110 layer Wave weight 0.5 state Wave 112 \\
  layer Nod blending additive state Nod 113
clip 115 Run length 0.5 loop on muscle {LEFT_UPPER_LEG_FRONT_BACK} 0,0.3 0.25,-0.3 0.5,0.3 \
  muscle {RIGHT_UPPER_LEG_FRONT_BACK} 0,-0.3 0.25,0.3 0.5,-0.3 {ARMS_DOWN} muscle {ROOT_T_Z} 0,0 0.5,0.5
controller 122 Striding state Stride 114
controller 123 Running parameter Speed float 1.5 state Move blend Speed child 114 1 child 115 2
"""

HEADER = """# Written by HumanoidScene.py: see there.
struct pair
  int first 0
  PPtr<Component> second 0 0
end
struct Vector3f
  float x 0
  float y 0
  float z 0
end
struct Quaternionf
  float x 0
  float y 0
  float z 0
  float w 1
end
struct ColorRGBA
  float r 0
  float g 0
  float b 0
  float a 1
end
struct FastPropertyName
  string name ""
end
struct ColorEntry type pair
  FastPropertyName first
  ColorRGBA second
end
struct KyvexTexEnv
  PPtr<Texture> m_Texture 0 0
end
struct TexEnvEntry type pair
  FastPropertyName first
  KyvexTexEnv second
end
struct FloatEntry type pair
  FastPropertyName first
  float second 0
end
struct KyvexPropertySheet version 2
  TexEnvEntry{} m_TexEnvs
  FloatEntry{} m_Floats
  ColorEntry{} m_Colors
end
file mainData
managers 1
external "library/kyvex default resources"
scripts "%s" assembly HumanoidScripts
object 10 1 GameObject version 4
  pair[] m_Component { 4 0 11 } { 20 0 12 } flags 0x10041
  string m_Name "Camera"
  UInt16 m_Tag 5
  bool m_IsActive 1
end
object 11 4 Transform
  PPtr<GameObject> m_GameObject 0 10 flags 0x10041
  Quaternionf m_LocalRotation 0 -0.70710677 0 0.70710677
  Vector3f m_LocalPosition 6 1 0
end
object 12 20 Camera version 2
  PPtr<GameObject> m_GameObject 0 10 flags 0x10041
  UInt32 m_ClearFlags 2 flags 0x800
  ColorRGBA m_BackGroundColor 0.2 0.2 0.2 1 flags 0x800
  bool orthographic 1
  float "orthographic size" 2
end
mesh 20 cube
"""


class Writer:
    def __init__(self):
        self.lines = []
        self.next_id = 1000

    def new_id(self):
        self.next_id += 1
        return self.next_id

    def add(self, text):
        self.lines.append(text)

    def game_object(self, identifier, name, components):
        pairs = " ".join(f"{{ {kind} 0 {component} }}" for kind, component in components)
        self.add(f'object {identifier} 1 GameObject version 4\n  pair[] m_Component {pairs} flags 0x10041\n'
                 f'  string m_Name "{name}"\n  bool m_IsActive 1\nend')

    def transform(self, identifier, owner, position, father, children, rotation=(0, 0, 0, 1), scale=(1, 1, 1)):
        kids = " ".join(f"0 {child}" for child in children)
        self.add(f"object {identifier} 4 Transform\n  PPtr<GameObject> m_GameObject 0 {owner} flags 0x10041\n"
                 f"  Quaternionf m_LocalRotation {numbers(rotation)}\n  Vector3f m_LocalPosition {numbers(position)}\n"
                 f"  Vector3f m_LocalScale {numbers(scale)}\n  PPtr<Transform>[] m_Children {kids} flags 0x10041\n"
                 f"  PPtr<Transform> m_Father 0 {father}\nend")


def numbers(values):
    return " ".join(f"{float(v):g}" for v in values)


def offset(bone, proportions):
    """A bone's T-pose offset from its parent, the legs and the upper body
    each scaled by their factor (the hips' height by the legs')."""
    legs, upper = proportions
    x, y, z = bone[3]
    if bone[0] == "Hips":
        return (x, y * legs, z)
    factor = legs if any(part in bone[0] for part in LEG_BONES) else upper
    return (x * factor, y * factor, z * factor)


def box(bone, proportions):
    """The centre and size of a bone's box: toward its next bone, or a block
    of its own for the hips, the head and the hands."""
    upper = proportions[1]
    following = {"Chest": "Neck", "Neck": "Head", "Spine": "Chest"}
    children = [b for b in BONES if b[2] == bone[0]]
    target = None
    if bone[0] in following:
        target = next(b for b in BONES if b[0] == following[bone[0]])
    elif bone[0] != "Hips" and children:
        target = children[0]
    thickness = 0.07
    if target:
        d = offset(target, proportions)
        centre, size = tuple(v / 2 for v in d), tuple(max(abs(v), thickness) for v in d)
        if bone[0] == "Chest":
            size = (0.3 * upper, size[1], 0.15)
        return centre, size
    if bone[0] == "Hips":
        return (0, 0, 0), (0.3 * upper, 0.12, 0.15)
    if bone[0] == "Head":
        return (0, 0.12 * upper, 0), (0.2 * upper, 0.24 * upper, 0.2 * upper)
    return (0, 0, 0.03), (0.06, 0.04, 0.08)


def figure(writer, materials, name, z, proportions, avatar, controller, root_motion, facing_camera):
    owner, transform, animator = writer.new_id(), writer.new_id(), writer.new_id()
    probe, listener = writer.new_id(), writer.new_id()
    ids = {bone[0]: (writer.new_id(), writer.new_id()) for bone in BONES}
    children = {bone[0]: [] for bone in BONES}
    for bone in BONES:
        if bone[2]:
            children[bone[2]].append(ids[bone[0]][1])
    writer.game_object(owner, name, [(4, transform), (95, animator), (114, probe), (114, listener)])
    turn = (0, 0.70710677, 0, 0.70710677) if facing_camera else (0, 0, 0, 1)
    writer.transform(transform, owner, (START_X.get(name, 0), 0, z), 0, [ids["Hips"][1]], rotation=turn)
    writer.add(f"object {animator} 95 Animator version 3\n  PPtr<GameObject> m_GameObject 0 {owner} flags 0x10041\n"
               f"  UInt8 m_Enabled 1 flags 0x101\n  PPtr<Avatar> m_Avatar 0 {avatar}\n"
               f"  PPtr<RuntimeAnimatorController> m_Controller 0 {controller}\n"
               f"  bool m_ApplyRootMotion {1 if root_motion else 0}\nend")
    for script, identifier in (("BoneProbe", probe), ("StepListener", listener)):
        writer.add(f"object {identifier} 114 MonoBehaviour script {script}\n"
                   f"  PPtr<GameObject> m_GameObject 0 {owner} flags 0x10041\n  UInt8 m_Enabled 1 flags 0x101\n"
                   f"  PPtr<MonoScript> m_Script\nend")
    for bone in BONES:
        node, node_transform = ids[bone[0]]
        block, block_transform, block_filter, block_renderer = (writer.new_id() for _ in range(4))
        centre, size = box(bone, proportions)
        writer.game_object(node, bone[0], [(4, node_transform)])
        father = transform if bone[2] is None else ids[bone[2]][1]
        writer.transform(node_transform, node, offset(bone, proportions), father, children[bone[0]] + [block_transform])
        writer.game_object(block, bone[0] + "Box", [(4, block_transform), (33, block_filter), (23, block_renderer)])
        writer.transform(block_transform, block, centre, node_transform, [], scale=size)
        writer.add(f"object {block_filter} 33 MeshFilter\n  PPtr<GameObject> m_GameObject 0 {block} flags 0x10041\n"
                   f"  PPtr<Mesh> m_Mesh 0 20\nend")
        writer.add(f"object {block_renderer} 23 MeshRenderer\n  PPtr<GameObject> m_GameObject 0 {block} flags 0x10041\n"
                   f"  PPtr<Material>[] m_Materials 0 {materials[bone[4]]}\nend")
    nodes = [f"avatar {avatar} {name}Body {name}"]
    for bone in BONES:
        nodes.append(f"node {bone[0]} {bone[2] or name} " + ",".join(f"{v:g}" for v in offset(bone, proportions)))
    nodes += [f"bone {bone[1]} {bone[0]}" for bone in BONES]
    writer.add(" \\\n  ".join(nodes))


def main():
    scripts, output = sys.argv[1], sys.argv[2]
    writer = Writer()
    materials = {}
    for index, (key, colour) in enumerate(COLOURS.items()):
        identifier = 30 + index
        writer.add(f"object {identifier} 21 Material version 6\n  PPtr<Shader> m_Shader 1 40050\n"
                   f"  KyvexPropertySheet m_SavedProperties [ ] [ ] [ {{ {{ \"_Color\" }} {{ {numbers(colour)} 1 }} }} ]\nend")
        materials[key] = identifier
    writer.game_object(40, "Floor", [(4, 41), (33, 42), (23, 43)])
    writer.transform(41, 40, (0, -0.05, 0), 0, [], scale=(2, 0.1, 8))
    writer.add("object 42 33 MeshFilter\n  PPtr<GameObject> m_GameObject 0 40 flags 0x10041\n  PPtr<Mesh> m_Mesh 0 20\nend")
    writer.add(f"object 43 23 MeshRenderer\n  PPtr<GameObject> m_GameObject 0 40 flags 0x10041\n"
               f"  PPtr<Material>[] m_Materials 0 {materials['floor']}\nend")
    for entry in FIGURES:
        figure(writer, materials, *entry)
    with open(output, "w") as out:
        out.write(HEADER % scripts + "\n".join(writer.lines) + "\n" + ASSETS)


if __name__ == "__main__":
    main()
