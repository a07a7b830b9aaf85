"""Writes the data description of a scene whose sound depends on where its
source and its listener are and how they move.
Usage: MovingSoundScene.py OUT.txt VARIANT
  moving-source     the source of a looping 440 Hz tone starts 20 units ahead
                    of a resting listener and passes through it at 34.3
                    units/s (Scripts/Mover.cs moves it)
  moving-listener   the listener starts 20 units from a resting source and
                    passes through it at 34.3 units/s
  legacy-at-10      a source stored in the oldest layout (version 1: volume
  legacy-at-450     range and rolloff factor, no spatial blend) 10 or 450
                    units from the listener, playing a clip made for 3D
The tone is tone.wav beside OUT.txt; the scripts are in Scripts beside it."""
import sys

SPEED = 34.3   # units/s; the kit's speed of sound is 340

HEADER = """# Written by MovingSoundScene.py ({variant}).
struct Vector3f
  float x 0
  float y 0
  float z 0
end
struct pair
  int first 0
  PPtr<Component> second 0 0
end
file mainData
managers 1
scripts Scripts assembly MovingSoundSceneScripts
audio 20 Tone tone.wav 3d on
"""


def game_object(local_id, name, position, component, mover=None):
    """A game object at `position` with its Transform (local_id + 1), the
    component (local_id + 2, a class ID and its fields) and, when `mover`
    is a velocity, the Mover script (local_id + 3)."""
    class_id, fields = component
    listed = f"{{ 4 0 {local_id + 1} }} {{ {class_id} 0 {local_id + 2} }}"
    if mover:
        listed += f" {{ 114 0 {local_id + 3} }}"
    text = f"""object {local_id} 1 GameObject version 4
  pair[] m_Component {listed} flags 0x10041
  string m_Name "{name}"
  bool m_IsActive 1
end
object {local_id + 1} 4 Transform
  PPtr<GameObject> m_GameObject 0 {local_id} flags 0x10041
  Vector3f m_LocalPosition {position[0]} {position[1]} {position[2]}
end
object {local_id + 2} {fields.format(owner=local_id)}end
"""
    if mover:
        text += f"""object {local_id + 3} 114 MonoBehaviour script Mover
  PPtr<GameObject> m_GameObject 0 {local_id} flags 0x10041
  UInt8 m_Enabled 1 flags 0x101
  PPtr<MonoScript> m_Script
  Vector3f velocity {mover[0]} {mover[1]} {mover[2]}
end
"""
    return text


LISTENER = (81, """81 AudioListener
  PPtr<GameObject> m_GameObject 0 {owner} flags 0x10041
  UInt8 m_Enabled 1 flags 0x101
""")
SOURCE = (82, """82 AudioSource version 4
  PPtr<GameObject> m_GameObject 0 {owner} flags 0x10041
  UInt8 m_Enabled 1 flags 0x101
  PPtr<AudioClip> m_audioClip 0 20
  bool m_PlayOnAwake 1
  bool Loop 1
""")
# The oldest layout: a volume range and a rolloff factor in place of the
# rolloff modes and curves (1 / distance beyond 1 unit).
LEGACY_SOURCE = (82, """82 AudioSource version 1
  PPtr<GameObject> m_GameObject 0 {owner} flags 0x10041
  UInt8 m_Enabled 1 flags 0x101
  PPtr<AudioClip> m_audioClip 0 20
  bool m_PlayOnAwake 1
  float m_Volume 1
  float m_Pitch 1
  float m_MinVolume 0
  float m_MaxVolume 1
  float m_RolloffFactor 1
  bool Loop 1
""")


def main():
    out, variant = sys.argv[1], sys.argv[2]
    text = HEADER.format(variant=variant)
    if variant == "moving-source":
        text += game_object(100, "Ear", (0, 0, 0), LISTENER)
        text += game_object(200, "Speaker", (0, 0, 20), SOURCE, mover=(0, 0, -SPEED))
    elif variant == "moving-listener":
        text += game_object(100, "Ear", (0, 0, -20), LISTENER, mover=(0, 0, SPEED))
        text += game_object(200, "Speaker", (0, 0, 0), SOURCE)
    elif variant.startswith("legacy-at-"):
        text += game_object(100, "Ear", (0, 0, 0), LISTENER)
        text += game_object(200, "Speaker", (0, 0, float(variant[len("legacy-at-"):])), LEGACY_SOURCE)
    else:
        sys.exit(f"unknown variant {variant}")
    open(out, "w").write(text)


if __name__ == "__main__":
    main()
