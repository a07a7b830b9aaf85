#!/usr/bin/env bash
# Writes docs/script-api.md, the index of the script API, from a build's
# assemblies: the engine's (KyvexEngine.dll), its analytics and image
# effects assemblies, and the kits' script layers the app's data folder
# holds. Run it after a change to the script API and commit the page;
# scripts/ci/docs.sh fails while the page and the assemblies differ.
#   bash scripts/docs/script-api.sh [BUILD] [PAGE]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
page=${2:-docs/script-api.md}

tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
mcs -nologo -out:"$tool/ScriptApiIndex.exe" scripts/docs/ScriptApiIndex.cs
engine=$build/Data/Managed
app=$build/App/Data/Managed
{
  cat <<'HEAD'
# The script API, class by class

What a script can reach: every public type of the engine's assemblies and
of the kits' script layers, with the members it declares (inherited ones
are under its base type). Methods show as `Name()`, once for all their
overloads; `new()` is a constructor with parameters; a property marked
"(set only)" can be set but not read; members after "static" belong to the
type. [scripting.md](scripting.md) tells how
scripts are built and run, [limits.md](limits.md) what no script reaches.

This page is written from the built assemblies by
`bash scripts/docs/script-api.sh`; CI fails when it is out of date.

HEAD
  mono "$tool/ScriptApiIndex.exe" "$engine/KyvexEngine.dll" "$engine/KyvexEngine.Analytics.dll" \
    "$engine/KyvexEngine.ImageEffects.dll" "$app/KyvexTracking.dll" "$app/KyvexBarcode.dll" \
    "$app/KyvexWebView.dll" "$app/KyvexPush.dll"
} > "$page"
