#!/bin/sh
# Builds a description with a scripts line from folders named as users name
# theirs (spaces, accents, other scripts, quotes, '#', '%', '&', ',', ';', a
# leading '@' or '-', a symlinked folder), given relative to the current
# folder as a user types them: each must build its assembly into its own
# data folder. Prints one "built NAME" or "FAILED NAME: ..." line a case.
# usage: UserFolderNames.sh <kyvex-databuilder> <engine Managed folder> <scratch folder>
builder=$1 managed=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch" || exit 2
mkdir -p target && ln -s target linked
for name in "Mes scènes ü 日本語" "it's \"quoted\" #1 %41 & more" "one,two;three" "@home" "-dash" "linked/in a link"; do
    mkdir -p "./$name/Scripts"
    printf 'namespace Game { public class Spinner : KyvexEngine.MonoBehaviour { } }\n' > "./$name/Scripts/Spinner.cs"
    printf 'file mainData\nscripts Scripts\nobject 5 114 MonoBehaviour script Spinner\n  PPtr<MonoScript> m_Script\nend\n' \
        > "./$name/scene.txt"
    if output=$("$builder" --managed "$managed" "$name/scene.txt" "$name/Da ta" 2>&1) &&
       [ -f "./$name/Da ta/Managed/Scripts.dll" ] && grep -q Spinner "./$name/Da ta/mainData"; then
        echo "built $name"
    else
        echo "FAILED $name: $output"
    fi
done
