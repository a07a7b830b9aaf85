/*
 * Turns mixer, mixergroup and mixersnapshot lines into DescribedMixer entries of the file, then
 * checks each finished mixer and hands it to the context's writeMixer. The lines have to come in
 * that order, because a group is looked up among the mixers parsed so far and a snapshot value
 * among the groups parsed so far. Each parser fills a local description and adds it to the file
 * only when the whole line is accepted. What may refer forwards, namely the start snapshot, the
 * targets of sends and the output into another mixer, is checked by WriteDescribedMixers once all
 * lines are in.
 */
#include "Tools/DataBuilder/DescribedMixers.h"

#include "Tools/DataBuilder/DescribedValues.h"

#include <algorithm>
#include <cmath>

namespace
{
// Volumes and levels as a mixer's faders take them: -80 dB is silence.
constexpr float kMinimumDecibels = -80.0f;
// Both ends are accepted by ParseNumberIn: a volume of 20 passes and 20.5 is refused. The error
// texts below spell these limits out as numbers, so they change together.
constexpr float kMaximumDecibels = 20.0f;
// Pitch ratios: 1% to ten times.
constexpr float kMinimumPitch = 0.01f;
constexpr float kMaximumPitch = 10.0f;

struct EffectKind
{
    const char* name;
    SInt32 type;
    // Decides whether `wet` is accepted for the kind, in ParseEffect on a group line and in
    // ParseMixerSnapshotStatement in a snapshot.
    bool hasWet;
};
// MixerEffectType finds its answers here. The constants below repeat the type numbers of four rows
// and kEffectKindList repeats the names, so a changed row has to be changed there as well.
const EffectKind kEffectKinds[] = {
    {"lowpass", 3, true},  {"highpass", 5, true}, {"echo", 6, true},      {"distortion", 8, true},
    {"chorus", 12, true},  {"reverb", 17, true},  {"fader", -2, false},   {"send", -3, true},
    {"receive", -4, false}, {"duck", -5, false},
};
constexpr SInt32 kFaderType = -2;
constexpr SInt32 kSendType = -3;
constexpr SInt32 kReceiveType = -4;
constexpr SInt32 kDuckType = -5;

const char kEffectKindList[] = "lowpass, highpass, echo, distortion, chorus, reverb, fader, send, receive or duck";

// Both bounds are inclusive. The value may have been overwritten even when the answer is false,
// which does no harm because the callers then drop the whole line.
bool ParseNumberIn(const std::string& text, float minimum, float maximum, float& value)
{
    return ParseValue(text, value) && std::isfinite(value) && value >= minimum && value <= maximum;
}

// A word other than on and off sets the value to false as well, so the caller has to go by the
// result and not by the value.
bool ParseOnOff(const std::string& text, bool& value)
{
    value = text == "on";
    return text == "on" || text == "off";
}

// The pointer goes into the file's vector of mixers, so it holds only until another mixer is
// added. The group and snapshot parsers use it within one statement, during which they add no
// mixer.
DescribedMixer* FindMixer(DescribedFile& file, SInt64 localIdentifier)
{
    for (DescribedMixer& mixer : file.mixers)
        if (mixer.localIdentifier == localIdentifier)
            return &mixer;
    return nullptr;
}

// The group of that local ID among a mixer's groups (const or not), or null.
template<class Groups>
auto FindGroup(Groups& groups, SInt64 localIdentifier) -> decltype(&groups.front())
{
    // The return type is taken from &groups.front() inside decltype, which is not evaluated, so an
    // empty list is allowed and gives null. A const list gives a pointer to a const group.
    for (auto& group : groups)
        if (group.localIdentifier == localIdentifier)
            return &group;
    return nullptr;
}

// The mixer an earlier line describes under the text's local ID.
DescribedMixer* MixerOfLine(const std::string& text, DescribedFile& file, const char* keyword, std::string& error)
{
    SInt64 localIdentifier = 0;
    // A text that is no number and a number no mixer has both end as null, so they share one
    // message. The keyword in that message is the caller's statement.
    DescribedMixer* mixer = ParseValue(text, localIdentifier) ? FindMixer(file, localIdentifier) : nullptr;
    if (mixer == nullptr)
        error = std::string(keyword) + ": '" + text + "' is no mixer of an earlier mixer line of this file";
    return mixer;
}

// These words end an effect in ParseEffect, so they have to match the options
// ParseMixerGroupStatement handles. A new group option left out here would be read as an effect
// parameter when it follows an effect, and none of these words can be a parameter name.
bool IsGroupOption(const std::string& option)
{
    for (const char* name : {"parent", "volume", "pitch", "mute", "solo", "bypass-effects", "effect"})
        if (option == name)
            return true;
    return false;
}

// `effect <kind> [wet <dB>] [bypass on|off] [to <group> <effect>] [<parameter> <value>]...`
// from tokens[at] (the kind); `at` ends on the first token after the effect.
bool ParseEffect(const Tokens& tokens, size_t& at, int line, DescribedMixerEffect& effect, std::string& error)
{
    // The kind is matched first because it sets type and hasWet, on which the checks of `wet` and
    // `to` below depend.
    if (at >= tokens.size() || !MixerEffectType(tokens[at], effect.type, effect.hasWet))
    {
        error = "mixergroup: effect needs a kind: " + std::string(kEffectKindList);
        return false;
    }
    effect.kind = tokens[at++];
    effect.line = line;
    // Runs until the next group option. In `effect echo wet -6 volume -3` the echo takes `wet -6`,
    // then `volume` stops the loop and is left for the group.
    while (at < tokens.size() && !IsGroupOption(tokens[at]))
    {
        const std::string option = tokens[at];
        // The k-th token after the option, or an empty text past the end of the line, so that no
        // read goes beyond the tokens.
        const auto value = [&](size_t k) { return at + k < tokens.size() ? tokens[at + k] : std::string(); };
        bool ok = true;
        // Tokens taken by the option, its own word included: 2 for a word and one value, 3 for
        // `to` with its group and effect number.
        size_t used = 2;
        if (option == "wet")
            ok = effect.hasWet && ParseNumberIn(value(1), kMinimumDecibels, kMaximumDecibels, effect.wet);
        else if (option == "bypass")
            ok = ParseOnOff(value(1), effect.bypass);
        else if (option == "to")
        {
            // Only the form of the target is checked here. Its group may stand on a later line, so
            // CheckMixerIsWhole looks it up when all lines are read.
            ok = effect.type == kSendType && ParseValue(value(1), effect.sendGroup) &&
                 ParseValue(value(2), effect.sendEffect) && effect.sendEffect >= 0;
            used = 3;
        }
        else
        {
            float number = 0.0f;
            ok = ParseValue(value(1), number) && std::isfinite(number);
            // A word that is none of the options above is taken as a parameter name, kept in line
            // order and not compared with any list here. A bad number is added too, but the line
            // is then refused and the effect goes with it.
            effect.parameters.emplace_back(option, number);
        }
        if (!ok)
        {
            error = "mixergroup: effect " + effect.kind + " option " + option + " has a bad value" +
                    (option == "wet" && !effect.hasWet ? " (a " + effect.kind + " has no wet level)" : "") +
                    (option == "to" && effect.type != kSendType ? " (only a send has a target)" : "");
            return false;
        }
        at += used;
    }
    // An accepted `to` leaves a number of 0 or more, so a negative one means the send was given no
    // target.
    if (effect.type == kSendType && effect.sendEffect < 0)
    {
        error = "mixergroup: a send needs: to <group local ID> <effect number>";
        return false;
    }
    return true;
}

// For messages: with effect 1 of group Music being a send it gives "effect 1 (send) of group
// 'Music'". The index has to be one of the group's effects, as it is used unchecked.
std::string EffectName(const DescribedMixerGroup& group, size_t effect)
{
    return "effect " + std::to_string(effect) + " (" + group.effects[effect].kind + ") of group '" + group.name + "'";
}
} // namespace

// The comparison is exact, including case. For an unknown kind type and hasWet keep the values
// they had.
bool MixerEffectType(const std::string& kind, SInt32& type, bool& hasWet)
{
    for (const EffectKind& known : kEffectKinds)
        if (kind == known.name)
        {
            type = known.type;
            hasWet = known.hasWet;
            return true;
        }
    return false;
}

// mixer <local ID> <name> [start <snapshot local ID>] [output <group local ID>] [suspend on|off]
//       [suspend-threshold <dB>]
bool ParseMixerStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    DescribedMixer mixer;
    // The keyword, ID and name make three tokens and options come in pairs, so a complete line has
    // an odd count. `mixer 100 Main start 7` has 5 and passes, while without the 7 it has 4 and is
    // refused.
    bool ok = tokens.size() >= 3 && tokens.size() % 2 == 1 && ParseValue(tokens[1], mixer.localIdentifier);
    for (size_t i = 3; ok && i + 1 < tokens.size(); i += 2)
    {
        const std::string& option = tokens[i];
        const std::string& value = tokens[i + 1];
        // Zero stands for "not given" in the later checks of the start snapshot and the output, so
        // it is refused as an explicit value. Whether the ID exists is checked at the end, since
        // the lines that define it come later.
        if (option == "start")
            ok = ParseValue(value, mixer.startSnapshot) && mixer.startSnapshot != 0;
        else if (option == "output")
            ok = ParseValue(value, mixer.outputGroup) && mixer.outputGroup != 0;
        else if (option == "suspend")
            ok = ParseOnOff(value, mixer.enableSuspend);
        else if (option == "suspend-threshold")
            ok = ParseNumberIn(value, kMinimumDecibels, 0.0f, mixer.suspendThreshold);
        else
            ok = false;
    }
    if (!ok)
    {
        error = "mixer needs: local ID, name, then optionally start <snapshot local ID>, output <group local ID>, "
                "suspend <on|off> and suspend-threshold <dB, -80..0>";
        return false;
    }
    mixer.name = tokens[2];
    mixer.line = line;
    // Asked for after the line's own checks, and the mixer is added only on success, so a refused
    // line leaves the list of mixers as it was.
    if (!ClaimLocalID(mixer.localIdentifier, file, error))
        return false;
    file.mixers.push_back(mixer);
    return true;
}

// mixergroup <local ID> <name> <mixer local ID> [parent <group local ID>] [volume <dB>] [pitch <ratio>]
//            [mute on|off] [solo on|off] [bypass-effects on|off] [effect <kind> ...]...
bool ParseMixerGroupStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    DescribedMixerGroup group;
    if (tokens.size() < 4 || !ParseValue(tokens[1], group.localIdentifier))
    {
        error = "mixergroup needs: local ID, name, mixer local ID, then optionally parent <group local ID>, "
                "volume <dB>, pitch <ratio>, mute, solo and bypass-effects <on|off>, and effect <kind> options";
        return false;
    }
    DescribedMixer* mixer = MixerOfLine(tokens[3], file, "mixergroup", error);
    if (mixer == nullptr)
        return false;
    group.name = tokens[2];
    group.line = line;
    size_t i = 4;
    while (i < tokens.size())
    {
        const std::string option = tokens[i];
        const std::string value = i + 1 < tokens.size() ? tokens[i + 1] : std::string();
        bool ok = true;
        if (option == "effect")
        {
            // The effect's position in this list, counted from 0, is the effect number that sends
            // and snapshot lines use, so line order must be kept.
            group.effects.emplace_back();
            i += 1;
            if (!ParseEffect(tokens, i, line, group.effects.back(), error))
                return false;
            // ParseEffect has already moved i past the whole effect, so the step of 2 at the
            // loop's end must be skipped.
            continue;
        }
        // The parent has to be a group already in the mixer. A group therefore cannot be its own
        // ancestor, and the first group of a mixer cannot name a parent at all.
        if (option == "parent")
            ok = ParseValue(value, group.parent) && FindGroup(mixer->groups, group.parent) != nullptr;
        else if (option == "volume")
            ok = ParseNumberIn(value, kMinimumDecibels, kMaximumDecibels, group.volume);
        else if (option == "pitch")
            ok = ParseNumberIn(value, kMinimumPitch, kMaximumPitch, group.pitch);
        else if (option == "mute")
            ok = ParseOnOff(value, group.mute);
        else if (option == "solo")
            ok = ParseOnOff(value, group.solo);
        else if (option == "bypass-effects")
            ok = ParseOnOff(value, group.bypassEffects);
        else
        {
            error = "mixergroup has no option '" + option + "'";
            return false;
        }
        if (!ok)
        {
            error = "mixergroup option " + option + " has a bad value" +
                    (option == "parent" ? " (not a group of an earlier line of its mixer)"
                     : option == "volume" ? " (dB, -80..20)"
                     : option == "pitch" ? " (a ratio, 0.01..10)" : "");
            return false;
        }
        i += 2;
    }
    // The first group stays without a parent and is the master; a later one that names none is put
    // directly below it. With groups 10 and 20 on two lines and no parent on either, 20 gets
    // parent 10.
    if (!mixer->groups.empty() && group.parent == 0)
        group.parent = mixer->groups.front().localIdentifier;
    // Counted after the loop, when all effects of the line are known. Having no fader is accepted.
    if (std::count_if(group.effects.begin(), group.effects.end(),
                      [](const DescribedMixerEffect& effect) { return effect.type == kFaderType; }) > 1)
    {
        error = "mixergroup: a group has one fader at most";
        return false;
    }
    if (!ClaimLocalID(group.localIdentifier, file, error))
        return false;
    mixer->groups.push_back(group);
    return true;
}

// mixersnapshot <local ID> <name> <mixer local ID> [volume <group> <dB>]... [pitch <group> <ratio>]...
//               [wet <group> <effect> <dB>]... [parameter <group> <effect> <name> <value>]...
bool ParseMixerSnapshotStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    DescribedMixerSnapshot snapshot;
    if (tokens.size() < 4 || !ParseValue(tokens[1], snapshot.localIdentifier))
    {
        error = "mixersnapshot needs: local ID, name, mixer local ID, then the values it sets: volume <group> <dB>, "
                "pitch <group> <ratio>, wet <group> <effect> <dB>, parameter <group> <effect> <name> <value>";
        return false;
    }
    DescribedMixer* mixer = MixerOfLine(tokens[3], file, "mixersnapshot", error);
    if (mixer == nullptr)
        return false;
    snapshot.name = tokens[2];
    snapshot.line = line;
    // Names need to differ only within one mixer, so two mixers may each have a snapshot of the
    // same name.
    for (const DescribedMixerSnapshot& other : mixer->snapshots)
        if (other.name == snapshot.name)
        {
            error = "mixersnapshot: mixer '" + mixer->name + "' has a snapshot '" + snapshot.name +
                    "' already (snapshots are found by name)";
            return false;
        }
    size_t i = 4;
    while (i < tokens.size())
    {
        const std::string option = tokens[i];
        const auto value = [&](size_t k) { return i + k < tokens.size() ? tokens[i + k] : std::string(); };
        DescribedSnapshotValue set;
        // Tokens taken by the option including its own word, so the number to set is always
        // value(used - 1). A count of 4 or more also means that an effect number follows the
        // group. For `wet 20 1 -6` used is 4, the group is 20, the effect 1 and the number -6.
        size_t used = 0;
        if (option == "volume" || option == "pitch")
        {
            set.kind = option == "volume" ? DescribedSnapshotValue::kVolume : DescribedSnapshotValue::kPitch;
            used = 3;
        }
        else if (option == "wet")
        {
            set.kind = DescribedSnapshotValue::kWet;
            used = 4;
        }
        else if (option == "parameter")
        {
            set.kind = DescribedSnapshotValue::kParameter;
            set.parameter = value(3);
            used = 5;
        }
        else
        {
            error = "mixersnapshot has no option '" + option + "'";
            return false;
        }
        // Only groups of this mixer count, and only those whose lines came before the snapshot's.
        const DescribedMixerGroup* group =
            ParseValue(value(1), set.group) ? FindGroup(mixer->groups, set.group) : nullptr;
        bool ok = group != nullptr;
        // The order matters: the effect number is shown to be non-negative and below the count
        // before it is used as an index to read hasWet. A `wet` on a fader, receive or duck is
        // refused here.
        if (ok && used >= 4)
            ok = ParseValue(value(2), set.effect) && set.effect >= 0 && size_t(set.effect) < group->effects.size() &&
                 (set.kind != DescribedSnapshotValue::kWet || group->effects[size_t(set.effect)].hasWet);
        const std::string& number = value(used - 1);
        // The range follows the kind: a pitch is a ratio, a parameter may be any finite number,
        // and volume and wet, which reach the last branch, are decibels.
        if (ok && set.kind == DescribedSnapshotValue::kPitch)
            ok = ParseNumberIn(number, kMinimumPitch, kMaximumPitch, set.value);
        else if (ok && set.kind == DescribedSnapshotValue::kParameter)
            ok = ParseValue(number, set.value) && std::isfinite(set.value);
        else if (ok)
            ok = ParseNumberIn(number, kMinimumDecibels, kMaximumDecibels, set.value);
        if (!ok)
        {
            error = "mixersnapshot option " + option + " has a bad value" +
                    (group == nullptr ? " (not a group of an earlier line of its mixer)"
                     : used >= 4 && (set.effect < 0 || size_t(set.effect) >= group->effects.size())
                         ? " (group '" + group->name + "' has no effect " + value(2) + ")"
                         : "");
            return false;
        }
        snapshot.values.push_back(set);
        i += used;
    }
    if (!ClaimLocalID(snapshot.localIdentifier, file, error))
        return false;
    mixer->snapshots.push_back(snapshot);
    return true;
}

namespace
{
// What a mixer's lines leave to its end: a group and a snapshot at least,
// a start snapshot of its own, and every send aimed at a receiver of the
// same mixer.
bool CheckMixerIsWhole(const DescribedMixer& mixer, std::string& error)
{
    // The parsers' messages carry no line number. These checks run after parsing, so each problem
    // names the line it belongs to: the mixer's, or that of the group holding the send.
    const auto fail = [&](int line, const std::string& problem) {
        error = "line " + std::to_string(line) + ": " + problem;
        return false;
    };
    if (mixer.groups.empty() || mixer.snapshots.empty())
        return fail(mixer.line, "mixer '" + mixer.name + "' needs a mixergroup line (its master group) and a "
                                "mixersnapshot line");
    // Zero means no start was given, and then there is nothing to look up.
    if (mixer.startSnapshot != 0 &&
        std::none_of(mixer.snapshots.begin(), mixer.snapshots.end(),
                     [&](const DescribedMixerSnapshot& s) { return s.localIdentifier == mixer.startSnapshot; }))
        return fail(mixer.line, "mixer '" + mixer.name + "': start " + std::to_string(mixer.startSnapshot) +
                                    " is no snapshot of this mixer");
    for (const DescribedMixerGroup& group : mixer.groups)
        for (size_t k = 0; k < group.effects.size(); ++k)
        {
            const DescribedMixerEffect& send = group.effects[k];
            if (send.type != kSendType)
                continue;
            const DescribedMixerGroup* target = FindGroup(mixer.groups, send.sendGroup);
            // ParseEffect let through only sends with an effect number of 0 or more, so the casts
            // keep its value. The target `to 20 1` needs a group 20 in this mixer with at least
            // two effects, the second being a receive or a duck.
            const bool receives = target != nullptr && size_t(send.sendEffect) < target->effects.size() &&
                                  (target->effects[size_t(send.sendEffect)].type == kReceiveType ||
                                   target->effects[size_t(send.sendEffect)].type == kDuckType);
            if (!receives)
                return fail(send.line, "mixergroup: the send, " + EffectName(group, k) + ", goes to " +
                                           std::to_string(send.sendGroup) + " " + std::to_string(send.sendEffect) +
                                           ", which is no receive or duck of a group of mixer '" + mixer.name + "'");
        }
    return true;
}
} // namespace

namespace
{
// The mixer of the file that holds the group, or null.
const DescribedMixer* MixerOfGroup(const std::vector<DescribedMixer>& mixers, SInt64 group)
{
    // The first mixer holding the group is returned. The result points into the given vector,
    // which CheckMixerOutput relies on when it compares addresses.
    for (const DescribedMixer& mixer : mixers)
        if (FindGroup(mixer.groups, group) != nullptr)
            return &mixer;
    return nullptr;
}

// A mixer's output goes into a group of another mixer of the file, and
// following the outputs from there never comes back to it (the sound
// would go round for ever).
bool CheckMixerOutput(const DescribedMixer& mixer, const std::vector<DescribedMixer>& mixers, std::string& error)
{
    // Without an output there is no chain to follow.
    if (mixer.outputGroup == 0)
        return true;
    const std::string problem = "line " + std::to_string(mixer.line) + ": mixer '" + mixer.name + "': output " +
                                std::to_string(mixer.outputGroup);
    const DescribedMixer* next = MixerOfGroup(mixers, mixer.outputGroup);
    if (next == nullptr)
    {
        error = problem + " is no group of a mixer of this file";
        return false;
    }
    // The mixer must be an element of the given vector, as it is recognised by its address. An
    // output into one of its own groups is caught at step 0. The step limit ends loops that do not
    // include this mixer: with A into B, B into C and C into B, the walk goes round B and C until
    // step 4 exceeds the 3 mixers.
    for (size_t steps = 0; next != nullptr; ++steps)
    {
        if (next == &mixer || steps > mixers.size())
        {
            error = problem + (next == &mixer ? " leads back into this mixer" : " leads into a loop of mixers");
            return false;
        }
        // An ID without a group further along just ends this walk; it is reported when the mixer
        // that names it has its own turn.
        next = next->outputGroup != 0 ? MixerOfGroup(mixers, next->outputGroup) : nullptr;
    }
    return true;
}
} // namespace

bool WriteDescribedMixers(FileBuild& build, std::string& error)
{
    // Mixers are checked and written one at a time, so when a later one fails the earlier ones
    // have already been handed to writeMixer.
    for (const DescribedMixer& mixer : build.file.mixers)
    {
        if (!CheckMixerIsWhole(mixer, error) || !CheckMixerOutput(mixer, build.file.mixers, error))
            return false;
        // Tested inside the loop and after the checks: a file without mixers needs no writer, and
        // a mistake in the description is reported before the absence of one.
        if (build.context.writeMixer == nullptr)
        {
            error = AssetError(mixer.line, "mixer", mixer.name,
                               "mixer lines need the data builder command, which compiles mixers");
            return false;
        }
        if (!build.context.writeMixer(mixer, build.writer, error))
            return false;
    }
    return true;
}
