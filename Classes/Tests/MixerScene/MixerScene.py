"""Writes the data description of a scene heard through an audio mixer.
Usage: MixerScene.py OUT.txt [big-endian] [corrupt] [minus-6-db]
The mixer has a master group with the groups "Music" and "Voice" under it;
"Voice" is muted and sends (0 dB) into a Duck Volume on "Music"; two
snapshots ("Snapshot", and "Quiet" with Music at -80 dB) and two exposed
names. A source plays tone.wav (440 Hz) into "Music", another plays
voice.wav (1000 Hz) into the muted "Voice", so that only the 440 Hz tone is
heard, at its own level (the side-chain stays silent). `big-endian` writes
the file byte-swapped; `corrupt` gives "Voice" "Music" as parent and "Music"
"Voice", a parent cycle the player must refuse; `minus-6-db` puts
"Music" at -6 dB in the start snapshot, where the tone must be heard."""
import sys
import zlib


def crc(name):
    return zlib.crc32(name.encode())


def names(*texts):
    return " ".join(str(b) for b in b"\0".join(t.encode() for t in texts) + b"\0")


def guid(*words):
    return "{ " + " ".join(str(w) for w in words) + " }"


def main():
    out, options = sys.argv[1], sys.argv[2:]
    cycle = "corrupt" in options
    endian = " big-endian" if "big-endian" in options else ""
    music_parent, voice_parent = (2, 1) if cycle else (0, 0)
    # Values: 0/1 master volume/pitch, 2/3 Music, 4/5 Voice, 6 the send
    # level, 7..13 Duck Volume's parameters.
    music = -6 if "minus-6-db" in options else 0
    values = f"0 1 {music} 1 0 1 0 -10 2 0.1 0.3 0 10 1"
    quiet = "0 1 -80 1 0 1 0 -10 2 0.1 0.3 0 10 1"
    text = f"""# Written by MixerScene.py: a scene heard through an audio mixer.
struct GroupConstant
  int parentConstantIndex -1
  UInt32 volumeIndex 0
  UInt32 pitchIndex 0
  bool mute 0
  bool solo 0
  bool bypassEffects 0
  align
end
struct GUID
  UInt32 data[0] 0
  UInt32 data[1] 0
  UInt32 data[2] 0
  UInt32 data[3] 0
end
struct EffectConstant
  int type -1
  UInt32 groupConstantIndex 0xFFFFFFFF
  UInt32 sendTargetEffectIndex 0xFFFFFFFF
  UInt32 wetMixLevelIndex 0xFFFFFFFF
  UInt32 prevEffectIndex 0xFFFFFFFF
  bool bypass 0
  align
  UInt32[] parameterIndices
end
struct SnapshotConstant
  UInt32 nameHash 0
  float[] values
  UInt32[] transitionTypes
  UInt32[] transitionIndices
end
struct AudioMixerConstant
  GroupConstant[] groups
  GUID[] groupGUIDs
  EffectConstant[] effects
  GUID[] effectGUIDs
  UInt32 numSideChainBuffers 0
  SnapshotConstant[] snapshots
  GUID[] snapshotGUIDs
  char[] groupNameBuffer
  align
  char[] snapshotNameBuffer
  align
  char[] pluginEffectNameBuffer
  align
  UInt32[] exposedParameterNames
  UInt32[] exposedParameterIndices
end
struct Vector3f
  float x 0
  float y 0
  float z 0
end
struct pair
  int first 0
  PPtr<Component> second 0 0
end
file mainData{endian}
managers 1
audio 20 Tone tone.wav
audio 21 Voice voice.wav
object 40 240 AudioMixer
  string m_Name "Mixer"
  PPtr<AudioMixerGroup> m_OutputGroup 0 0
  PPtr<AudioMixerGroup> m_MasterGroup 0 0
  PPtr<AudioMixerSnapshot>[] m_Snapshots
  PPtr<AudioMixerSnapshot> m_StartSnapshot 0 0
  float m_SuspendThreshold -80
  bool m_EnableSuspend 1
  align
  AudioMixerConstant m_MixerConstant \\
    [ {{ -1 0 1 0 0 0 }} {{ {music_parent} 2 3 0 0 0 }} {{ {voice_parent} 4 5 1 0 0 }} ] \\
    [ {guid(7, 0, 0, 1)} {guid(7, 1, 0, 1)} {guid(7, 2, 0, 1)} ] \\
    [ {{ -3 2 1 6 0xFFFFFFFF 0 [ ] }} {{ -5 1 0xFFFFFFFF 0xFFFFFFFF 0xFFFFFFFF 0 [ 7 8 9 10 11 12 13 ] }} ] \\
    [ {guid(8, 0, 0, 1)} {guid(8, 1, 0, 1)} ] \\
    1 \\
    [ {{ {crc("Snapshot")} [ {values} ] [ ] [ ] }} {{ {crc("Quiet")} [ {quiet} ] [ ] [ ] }} ] \\
    [ {guid(9, 0, 0, 1)} {guid(9, 1, 0, 1)} ] \\
    [ {names("Master", "Music", "Voice")} ] \\
    [ {names("Snapshot", "Quiet")} ] \\
    [ ] \\
    [ {crc("MusicVolume")} {crc("SendLevel")} ] \\
    [ 2 6 ]
end
object 41 273 AudioMixerGroup
  string m_Name "Music"
  PPtr<AudioMixer> m_AudioMixer 0 40
  GUID m_GroupID 7 1 0 1
end
object 42 273 AudioMixerGroup
  string m_Name "Voice"
  PPtr<AudioMixer> m_AudioMixer 0 40
  GUID m_GroupID 7 2 0 1
end
object 10 1 GameObject version 4
  pair[] m_Component {{ 4 0 11 }} {{ 81 0 12 }} flags 0x10041
  string m_Name "Ear"
  bool m_IsActive 1
end
object 11 4 Transform
  PPtr<GameObject> m_GameObject 0 10 flags 0x10041
  Vector3f m_LocalPosition 0 0 0
end
object 12 81 AudioListener
  PPtr<GameObject> m_GameObject 0 10 flags 0x10041
  UInt8 m_Enabled 1 flags 0x101
end
"""
    for (game_object, clip, group, name) in ((30, 20, 41, "Speaker"), (50, 21, 42, "Whisper")):
        text += f"""object {game_object} 1 GameObject version 4
  pair[] m_Component {{ 4 0 {game_object + 1} }} {{ 82 0 {game_object + 2} }} flags 0x10041
  string m_Name "{name}"
  bool m_IsActive 1
end
object {game_object + 1} 4 Transform
  PPtr<GameObject> m_GameObject 0 {game_object} flags 0x10041
  Vector3f m_LocalPosition 0 0 1
end
object {game_object + 2} 82 AudioSource version 4
  PPtr<GameObject> m_GameObject 0 {game_object} flags 0x10041
  UInt8 m_Enabled 1 flags 0x101
  PPtr<AudioMixerGroup> OutputAudioMixerGroup 0 {group}
  PPtr<AudioClip> m_audioClip 0 {clip}
  bool m_PlayOnAwake 1
  bool Loop 1
end
"""
    open(out, "w").write(text)


if __name__ == "__main__":
    main()
