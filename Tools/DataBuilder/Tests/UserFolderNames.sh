#!/bin/sh
# Builds a description with a scripts line from folders named as users name
# theirs (spaces, accents, other scripts, quotes, '#', '%', '&', ',', ';', a
# leading '@' or '-', a symlinked folder, a path of some 1400 bytes), given
# relative to the current folder as a user types them: each must build its
# assembly into its own data folder. Prints one "built NAME" or
# "FAILED NAME: ..." line a case (the long one named "here").
# usage: UserFolderNames.sh <kyvex-databuilder> <engine Managed folder> <scratch folder>
builder=$1 managed=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch" || exit 2
mkdir -p target && ln -s target linked
long=$(printf 'un dossier très long %0150d/' 1 2 3 4 5 6 7 8)
build() {  # $1: the case's folder as named from the current folder ("" when in it)
    "$builder" --managed "$managed" "$1scene.txt" "$1Da ta" 2>&1
}
for name in "Mes scènes ü 日本語" "it's \"quoted\" #1 %41 & more" "one,two;three" "@home" "-dash" "linked/in a link" \
            "${long}here"; do
    mkdir -p "./$name/Scripts"
    printf 'namespace Game { public class Spinner : KyvexEngine.MonoBehaviour { } }\n' > "./$name/Scripts/Spinner.cs"
    printf 'file mainData\nscripts Scripts\nobject 5 114 MonoBehaviour script Spinner\n  PPtr<MonoScript> m_Script\nend\n' \
        > "./$name/scene.txt"
    # The long folder is worked in, as a user does: the builder runs in it.
    case $name in
        "$long"*) output=$(cd "./$name" && build "") ;;
        *) output=$(build "$name/") ;;
    esac
    if [ $? -eq 0 ] &&
       [ -f "./$name/Da ta/Managed/Scripts.dll" ] && grep -q Spinner "./$name/Da ta/mainData"; then
        echo "built ${name#"$long"}"
    else
        echo "FAILED ${name#"$long"}: $output"
    fi
done
