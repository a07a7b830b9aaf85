#!/usr/bin/env bash
# Plays data folders that differ from the sample one by a single edit, under
# AddressSanitizer and UndefinedBehaviorSanitizer (the build-asan folder that
# CI's sanitizer step made; built here when absent). Each edit is a row of
# the table below: a changed line of the sample description (references,
# hierarchy links), a truncated file or a stored number overwritten in a
# built file (counts, sizes, offsets). Home folders the player cannot use
# are played last.
#
# Every run must end without a crash, a hang or a sanitizer report (leaks
# included, where the leak checker can run). A row marked "plays" must start and run its frames (exit 0); a
# row marked "refused" must exit non-zero with a message; "either" rows may
# do both, but a non-zero exit still needs a message.
#   scripts/ci/hostile-data.sh [build folder]
# CI lane: hostile-data (its own: its many single-threaded player runs are the
# longest of the extra checks and overlap the other lanes' builds and runs)
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build-asan}
if [ ! -x "$build/bin/kyvex-player" ] || [ ! -x "$build/bin/kyvex-databuilder" ] || [ ! -d "$build/Data/Managed" ]; then
  make build BUILD="$build" SANITIZE=address,undefined JOBS="${JOBS:-2}"
fi
player=$build/bin/kyvex-player
builder=$build/bin/kyvex-databuilder
sample=Samples/Data/SampleData.txt
work=$(mktemp -d /tmp/kyvex-hostile-XXXXXX)
trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=86:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=86:${UBSAN_OPTIONS:-}"

# Description edits: expectation | what | sed expression on the sample description.
description_edits=(
  "plays|child with a missing path ID|s/m_Children 0 13 0 17 /m_Children 0 13 0 99 /"
  "plays|child in a missing external file|s/m_Children 0 13 0 17 /m_Children 0 13 4 17 /"
  "plays|child with file ID -1|s/m_Children 0 13 0 17 /m_Children 0 13 -1 17 /"
  "plays|child with path ID 0|s/m_Children 0 13 0 17 /m_Children 0 13 0 0 /"
  "plays|child with the largest path ID|s/m_Children 0 13 0 17 /m_Children 0 13 0 9223372036854775807 /"
  "plays|child with a negative path ID|s/m_Children 0 13 0 17 /m_Children 0 13 0 -9223372036854775807 /"
  "plays|child listed twice|s/m_Children 0 13 0 17 /m_Children 0 13 0 13 0 17 /"
  "plays|child naming another parent|/m_LocalPosition 0 0.5 0/,/m_Father/s/m_Father 0 17/m_Father 0 13/"
  "plays|parent that is a game object|/m_LocalPosition 0 0.5 0/,/m_Father/s/m_Father 0 17/m_Father 0 16/"
  "plays|transform that is its own parent|/m_LocalPosition 2 0 1/,/m_Father/s/m_Father 0 11/m_Father 0 13/"
  "plays|two transforms parenting each other|/m_LocalPosition 0 0 0/,/m_Father/s/m_Father 0 0/m_Father 0 13/"
  "plays|game object listing another's Transform|s/pair\[\] m_Component { 4 0 13 }/pair[] m_Component { 4 0 17 }/"
  "plays|game object listing a missing component|s/pair\[\] m_Component { 4 0 13 }/pair[] m_Component { 4 0 99 }/"
  "plays|transform naming a missing game object|s/PPtr<GameObject> m_GameObject 0 12 /PPtr<GameObject> m_GameObject 0 98 /"
  "plays|game object listing a missing Camera|s/{ 4 0 51 } { 20 0 52 }/{ 4 0 51 } { 20 0 99 }/"
  "plays|game object listing a missing Light|s/{ 4 0 91 } { 108 0 92 }/{ 4 0 91 } { 108 0 99 }/"
  "plays|game object listing a missing MeshFilter|s/{ 4 0 61 } { 33 0 62 }/{ 4 0 61 } { 33 0 99 }/"
  "plays|game object listing a missing MeshRenderer|s/{ 33 0 62 } { 23 0 63 }/{ 33 0 62 } { 23 0 99 }/"
  "plays|scene list naming a missing scene|s/\"Assets\/Scenes\/Lagoon.kyvex\"/\"Assets\/Scenes\/Nowhere.kyvex\"/"
)

# Damaged component references: a game object whose stored component list
# names a missing object in place of its component of a class, while that
# component (stored with its game-object reference alone, in a mainData
# with type trees) names the game object. The load must list the component
# in its game object again (a second Transform is merged and detached
# instead), so that neither one's clean-up reads the other once freed. A row per component class the sample's description does not
# hold already (those are edited in the rows above): class name and ID.
component_classes=(
  RectTransform:224 Rigidbody2D:50 BoxCollider2D:61 CircleCollider2D:58 EdgeCollider2D:68 PolygonCollider2D:60
  DistanceJoint2D:232 HingeJoint2D:233 SliderJoint2D:234 SpringJoint2D:231 WheelJoint2D:235 AreaEffector2D:249
  PlatformEffector2D:251 PointEffector2D:250 SurfaceEffector2D:252 ConstantForce2D:247 AudioListener:81
  AudioSource:82 AudioChorusFilter:166 AudioDistortionFilter:170 AudioEchoFilter:168 AudioHighPassFilter:165
  AudioLowPassFilter:169 AudioReverbFilter:164 AudioReverbZone:167 Animation:111 Animator:95 Canvas:223
  CanvasGroup:225 CanvasRenderer:222 Cloth:183 ConstantForce:75 FlareLayer:124 GUIText:132 GUITexture:131
  GUILayer:92 Halo:122 HaloLayer:125 LensFlare:123 LightProbeGroup:220 MonoBehaviour:114 NavMeshAgent:195
  NavMeshObstacle:208 NetworkView:148 OffMeshLink:191 Projector:119 ReflectionProbe:215 Skybox:45 Terrain:218
  WindZone:182 BoxCollider:65 CapsuleCollider:136 CharacterController:143 MeshCollider:64 SphereCollider:135
  TerrainCollider:154 WheelCollider:146 CharacterJoint:144 ConfigurableJoint:153 FixedJoint:138 HingeJoint:59
  SpringJoint:145 LODGroup:205 OcclusionArea:192 OcclusionPortal:41 ParticleAnimator:12
  EllipsoidParticleEmitter:15 MeshParticleEmitter:87 ParticleSystem:198 Rigidbody:54 TextMesh:102 Tree:193
  WorldParticleCollider:76 BillboardRenderer:227 LineRenderer:120 ParticleRenderer:26 ParticleSystemRenderer:199
  SkinnedMeshRenderer:137 SpriteRenderer:212 TrailRenderer:96
)

# File edits on the built folder: expectation | what | file | edit
# (truncate:<size> keeps the first bytes; poke:<offset>:<hex bytes> overwrites).
file_edits=(
  "refused|empty mainData|mainData|truncate:0"
  "refused|mainData cut inside its header|mainData|truncate:12"
  "refused|mainData cut inside its type trees|mainData|truncate:200"
  "either|mainData cut inside its objects|mainData|truncate:-40"
  "either|level0 cut in half|level0|truncate:half"
  "either|shared assets cut inside its header|sharedassets0.assets|truncate:10"
  "either|mainData metadata size huge|mainData|poke:0:7fffffff"
  "either|mainData file size huge|mainData|poke:4:7fffffff"
  "either|mainData data offset huge|mainData|poke:12:7fffffff"
  "either|mainData type count huge|mainData|poke:40:ffffff7f"
  "either|mainData bytes in the type trees|mainData|poke:120:ffffffff"
  "either|mainData bytes in the object table|mainData|poke:-600:ffffffff"
  "either|mainData last bytes of the objects|mainData|poke:-8:ffffffff"
  "either|level0 array count huge|level0|poke:-60:ffffff7f"
)

# Start-up: a data offset inside mainData's header or metadata and the home
# folders below must end the run at start-up with a message (no abort); a
# scene object's local ID made huge in mainData's object table makes the
# first scene load produce objects twice, whose copies must be freed.
startup_file_edits=(
  "refused|mainData data offset inside its header|mainData|poke:12:00000000"
  "refused|mainData data offset at the header's last bytes|mainData|poke:12:00000013"
  "refused|mainData data offset inside its metadata|mainData|poke:12:00000016"
  "either|mainData scene object's local ID huge|mainData|poke:1900:ffffffff"
)
# Home folders the player cannot use: what | path under the work folder.
unusable_homes=(
  "home folder under a regular file|regular-file/home"
)

failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

# Plays the folder (with the given home folder, else a fresh one) and judges
# the run against the expectation.
judge() {
  local expect=$1 what=$2 data=$3 home=${4:-$work/home} log=$work/run.log rc=0
  mkdir -p "$work/home"
  timeout 60 "$player" --data "$data" --home "$home" --frames 3 > "$log" 2>&1 || rc=$?
  # LeakSanitizer stops the other threads with a tracer thread before it
  # scans them; where that tracer itself crashes (seen on a CI machine) the
  # leak check cannot run, so the row is played again without it and judged
  # on everything else.
  if grep -q "^Tracer caught signal" "$log"; then
    echo "note: the leak checker's tracer crashed; $what is played again without the leak check"
    rc=0
    ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" timeout 60 "$player" --data "$data" --home "$home" --frames 3 > "$log" 2>&1 || rc=$?
  fi
  if [ "$rc" -eq 124 ]; then fail "$what: hung"; return; fi
  if grep -qE "Sanitizer|runtime error:" "$log" || [ "$rc" -eq 86 ] || [ "$rc" -ge 128 ]; then
    fail "$what: crashed or reported (exit $rc)"; sed -n 1,40p "$log"; return
  fi
  case "$expect" in
    plays) [ "$rc" -eq 0 ] || { fail "$what: exit $rc, expected to play"; cat "$log"; } ;;
    refused) [ "$rc" -ne 0 ] || { fail "$what: played, expected a refusal"; cat "$log"; } ;;
  esac
  if [ "$rc" -ne 0 ] && ! grep -q . "$log"; then fail "$what: exit $rc without a message"; fi
  echo "ok ($expect, exit $rc): $what"
}

# Builds a data folder from a description; its scripts and class library and
# its built-in resources come from the build's own, which no edit touches.
managed=$(realpath "$build/Data/Managed")
resources=$(realpath "$build/Data/kyvex default resources")
build_folder() {
  local description=$1 data=$2
  rm -rf "$data" && mkdir -p "$data"
  "$builder" "$description" "$data" > "$work/builder.log" 2>&1 || { cat "$work/builder.log"; return 1; }
  ln -s "$managed" "$data/Managed"
  cp "$resources" "$data/kyvex default resources"
}

for row in "${description_edits[@]}"; do
  IFS='|' read -r expect what expression <<< "$row"
  sed -e "$expression" "$sample" > "$work/edited.txt"
  if cmp -s "$sample" "$work/edited.txt"; then fail "$what: the edit matched nothing"; continue; fi
  build_folder "$work/edited.txt" "$work/Data" || { fail "$what: the builder refused the edit"; continue; }
  judge "$expect" "$what" "$work/Data"
done

for entry in "${component_classes[@]}"; do
  IFS=':' read -r class classID <<< "$entry"
  what="$class naming a game object that does not list it"
  record="object 700 1 GameObject version 4\n  pair[] m_Component { 4 0 701 } { $classID 0 799 } flags 0x10041\n"
  record+="  UInt32 m_Layer 0\n  string m_Name \"Damaged\"\n  UInt16 m_Tag 0\n  bool m_IsActive 1\nend\n"
  record+="object 701 4 Transform\n  PPtr<GameObject> m_GameObject 0 700 flags 0x10041\n"
  record+="  Quaternionf m_LocalRotation 0 0 0 1\n  Vector3f m_LocalPosition 0 0 0\n  Vector3f m_LocalScale 1 1 1\n"
  record+="  PPtr<Transform>[] m_Children flags 0x10041\n  PPtr<Transform> m_Father 0 0\nend\n"
  record+="object 702 $classID $class\n  PPtr<GameObject> m_GameObject 0 700 flags 0x10041\nend"
  sed -e "s/^file mainData no-type-trees$/file mainData/" -e "/^file level0$/i $record" "$sample" > "$work/edited.txt"
  build_folder "$work/edited.txt" "$work/Data" || { fail "$what: the builder refused the edit"; continue; }
  judge plays "$what" "$work/Data"
  grep -qE "GameObject does not reference component $class. Fixing.|GameObject lists another Transform" "$work/run.log" ||
    { fail "$what: the component was neither listed again nor detached"; sed -n 1,40p "$work/run.log"; }
done

# Copies the folder to $work/Data and makes the edit in its file:
# truncate:<size>, poke:<offset>:<hex bytes>, or whole-bank (a sample bank
# whose every table slot the file has room for names the whole file).
edit_copy() {
  local base=$1 file=$2 edit=$3 target size kind where bytes
  rm -rf "$work/Data" && cp -r "$base" "$work/Data"
  target=$work/Data/$file
  size=$(stat -c %s "$target")
  IFS=':' read -r kind where bytes <<< "$edit"
  case "$where" in
    half) where=$((size / 2)) ;;
    -*) where=$((size + where)) ;;
  esac
  case "$kind" in
    truncate) truncate -s "$where" "$target" ;;
    poke) printf "$(echo "$bytes" | sed 's/../\\x&/g')" | dd of="$target" bs=1 seek="$where" conv=notrunc status=none ;;
    whole-bank) python3 -c 'import struct, sys
size = int(sys.argv[2]); count = (size - 8) // 8
open(sys.argv[1], "r+b").write(b"KSB1" + struct.pack("<I", count) + struct.pack("<II", 0, size) * count)' "$target" "$size" ;;
  esac
}

# Plays a copy of the sample folder per row, with the row's file edit made.
play_file_edits() {
  local row expect what file edit
  for row in "$@"; do
    IFS='|' read -r expect what file edit <<< "$row"
    edit_copy "$work/Sample" "$file" "$edit"
    judge "$expect" "$what" "$work/Data"
  done
}

build_folder "$sample" "$work/Sample"
play_file_edits "${file_edits[@]}"

# --- A stored clip whose sample bank lies about its subsounds ---
# The sample with one clip (its bank in mainData.resource, opened when the
# clip loads); each row damages the bank's table. The player must refuse
# the clip with a message naming its resource file and play on: no copy or
# decode beyond the bank, no read of an empty subsound.
clip_edits=(
  "clip whose subsound is empty|poke:12:00000000"
  "clip whose subsound covers the bank's table|poke:8:00000000"
  "clip whose every table slot names the whole bank|whole-bank"
)
python3 -c 'import math, struct, sys, wave
out = wave.open(sys.argv[1], "wb"); out.setnchannels(1); out.setsampwidth(2); out.setframerate(22050)
out.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i * 0.1))) for i in range(11025)))' "$work/tone.wav"
sed -e "/^file level0$/i audio 800 Hostile tone.wav" "$sample" > "$work/clip.txt"
build_folder "$work/clip.txt" "$work/Clip"
for row in "${clip_edits[@]}"; do
  IFS='|' read -r what edit <<< "$row"
  edit_copy "$work/Clip" mainData.resource "$edit"
  judge plays "$what" "$work/Data"
  grep -q "Cannot create FMOD::Sound instance for resource mainData.resource" "$work/run.log" ||
    { fail "$what: no message about the clip's resource"; sed -n 1,40p "$work/run.log"; }
done

play_file_edits "${startup_file_edits[@]}"
touch "$work/regular-file"
for row in "${unusable_homes[@]}"; do
  IFS='|' read -r what home <<< "$row"
  judge refused "$what" "$work/Sample" "$work/$home"
done

# --- Stored texture records that declare images the file does not hold ---
# A Texture2D added to mainData whose size fields declare a gigabyte with no
# image bytes behind them: the player must log the texture as damaged, play
# on, and never allocate what the record declares.
# Rows: what | width | height | image size | image bytes stored.
texture_records=(
  "texture declaring 1 GB without its bytes|16384|16384|1073741824|0"
  "4 x 4 texture declaring an image size of 1 GB|4|4|1073741824|64"
)
for row in "${texture_records[@]}"; do
  IFS='|' read -r what width height imageSize stored <<< "$row"
  bytes=""
  for ((i = 0; i < stored; i++)); do bytes+=" 0"; done
  record="struct GLTextureSettings\n  int m_FilterMode 1\n  int m_Aniso 1\n  float m_MipBias 0\n  int m_WrapMode 0\nend\n"
  record+="object 900 28 Texture2D version 2\n  string m_Name \"Hostile\" flags 0x1\n  int m_Width $width\n"
  record+="  int m_Height $height\n  int m_CompleteImageSize $imageSize\n  int m_TextureFormat 4\n  int m_MipCount 1\n"
  record+="  bool m_IsReadable 1\n  bool m_ReadAllowed 1\n  align\n  int m_ImageCount 1\n  int m_TextureDimension 2\n"
  record+="  GLTextureSettings m_TextureSettings\n  int m_LightmapFormat 0\n"
  record+="  int m_ColorSpace 0\n  UInt8[] \"image data\"$bytes\n  align\nend"
  sed -e "/^file level0$/i $record" "$sample" > "$work/edited.txt"
  build_folder "$work/edited.txt" "$work/Data" || { fail "$what: the builder refused the record"; continue; }
  judge plays "$what" "$work/Data"
  grep -q "Texture data is damaged" "$work/run.log" || { fail "$what: no message about the texture"; cat "$work/run.log"; }
done

# --- A stored particle system that asks for unbounded particles ---
# 2^31 - 1 particles at a billion a second (in a mainData with type trees):
# the system must stay within the engine's limits of particles and of one
# step's emission, each named in a warning that names the system.
cat > "$work/particles.txt" <<'EOF'
struct MinMaxCurve
  float scalar 1
  SInt16 minMaxState 0
  align
end
struct InitialModule
  bool enabled 1
  align
  MinMaxCurve startLifetime 100 0
  int maxNumParticles 2147483647
end
struct EmissionModule
  bool enabled 1
  align
  int m_Type 0
  MinMaxCurve rate 1000000000 0
end
object 700 1 GameObject version 4
  pair[] m_Component { 4 0 701 } { 198 0 702 } flags 0x10041
  UInt32 m_Layer 0
  string m_Name "Fountain"
  UInt16 m_Tag 0
  bool m_IsActive 1
end
object 701 4 Transform
  PPtr<GameObject> m_GameObject 0 700 flags 0x10041
  Quaternionf m_LocalRotation 0 0 0 1
  Vector3f m_LocalPosition 0 0 0
  Vector3f m_LocalScale 1 1 1
  PPtr<Transform>[] m_Children flags 0x10041
  PPtr<Transform> m_Father 0 0
end
object 702 198 ParticleSystem
  PPtr<GameObject> m_GameObject 0 700 flags 0x10041
  float lengthInSec 5
  bool looping 1
  bool playOnAwake 1
  align
  InitialModule InitialModule
  EmissionModule EmissionModule
end
EOF
what="particle system asking for 2^31 - 1 particles at a billion a second"
sed -e "s/^file mainData no-type-trees$/file mainData/" -e "/^file level0$/e cat $work/particles.txt" "$sample" > "$work/edited.txt"
if build_folder "$work/edited.txt" "$work/Data"; then
  judge plays "$what" "$work/Data"
  for limit in "asks for 2147483647 particles" "asks to emit"; do
    grep -q "ParticleSystem 'Fountain' $limit" "$work/run.log" || { fail "$what: no warning that it $limit"; sed -n 1,40p "$work/run.log"; }
  done
else
  fail "$what: the builder refused the system"
fi

if [ "$failures" -ne 0 ]; then
  echo "hostile data: $failures failure(s)"
  exit 1
fi
echo "hostile data: every edit handled"
