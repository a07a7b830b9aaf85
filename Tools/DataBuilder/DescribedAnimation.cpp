/*
 * Turns the tokens of clip, avatar and controller lines into Described records and later passes
 * those records to the build's writers. A statement function goes through ParseAssetStatement,
 * which fills a fresh record, claims its local ID and only then appends it to the file. The line
 * parsers walk the tokens with one index, i, which helpers move past what they read. Options such
 * as child, speed or when apply to the last state, transition or layer given, so token order
 * matters. WriteDescribedAnimation must run after the lines are parsed, as it checks controllers
 * against the file's whole list of clips.
 */
#include "Tools/DataBuilder/DescribedAnimation.h"

#include "Tools/DataBuilder/DescribedValues.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace describedanimation
{
// Curve values, times and weights must be finite numbers.
bool ParseFloat(const std::string& text, float& value)
{
    return ParseValue(text, value) && std::isfinite(value);
}

// "<a>,<b>,..." as exactly `count` numbers.
bool ParseNumberList(const std::string& text, size_t count, float* values)
{
    size_t start = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // The last number must have no comma after it and the earlier ones must have one, so a
        // wrong count fails either way: for count 3, "1,2" stops at i = 1 and "1,2,3,4" at i = 2.
        const size_t comma = text.find(',', start);
        const bool last = i + 1 == count;
        if ((comma == std::string::npos) != last)
            return false;
        // Numbers read before a bad one stay in `values`, so a caller must drop the array when
        // this returns false.
        if (!ParseFloat(text.substr(start, last ? std::string::npos : comma - start), values[i]))
            return false;
        // After the last number `comma` is npos and the sum wraps to 0; the loop ends there, so
        // that start is not used.
        start = comma + 1;
    }
    return true;
}

// A comma is all that tells a key from an option word, so a key list ends at the first token
// without one. That is why ParseClipLine refuses paths and property names that hold a comma.
bool IsKeyToken(const std::string& text) { return text.find(',') != std::string::npos; }

// Keys from arguments[i] on while they hold commas: each `1 + values` numbers.
bool ParseKeys(const std::vector<std::string>& arguments, size_t& i, size_t values, std::vector<DescribedClipKey>& keys)
{
    for (; i < arguments.size() && IsKeyToken(arguments[i]); ++i)
    {
        // Room for a time and three values, the widest key there is (position). A `values` above 3
        // would write past the end.
        float numbers[4] = {0, 0, 0, 0};
        if (!ParseNumberList(arguments[i], values + 1, numbers))
            return false;
        DescribedClipKey key;
        key.time = numbers[0];
        std::copy(numbers + 1, numbers + 1 + values, key.values);
        // Times rise strictly within one curve: after "0,1" and "0.5,2", a third key "0.5,3" fails
        // because its time equals the one before. The first key is only held to a time of 0 or
        // more.
        if (key.time < 0.0f || (!keys.empty() && key.time <= keys.back().time))
            return false;
        keys.push_back(key);
    }
    // A curve without a key fails, as when the next token is already another option word.
    return !keys.empty();
}

// The result is stored as the curve's axis; -1 marks a token that is no axis and makes the caller
// fail.
int AxisIndex(const std::string& text)
{
    return text == "x" ? 0 : text == "y" ? 1 : text == "z" ? 2 : -1;
}

// The Animator's attribute table: motion, root, goals, muscles, degrees of freedom.
constexpr int kClipMuscleAttributes = 155;

// event <t> <function> [float <v>|int <n>|string <text>] from arguments[i]
// (the keyword), the event appended to the clip; i moves past it.
bool ParseEvent(const std::vector<std::string>& arguments, size_t& i, DescribedClip& clip)
{
    // With the keyword at i, the time is at i + 1 and the function at i + 2, so both must lie
    // inside the line before they are read.
    if (i + 2 >= arguments.size())
        return false;
    DescribedClipEvent event;
    event.function = arguments[i + 2];
    // Events may share a time, unlike keys: only a time below the previous event's is refused. An
    // event without a function name is refused too.
    if (!ParseFloat(arguments[i + 1], event.time) || event.time < 0.0f || event.function.empty() ||
        (!clip.events.empty() && event.time < clip.events.back().time))
        return false;
    i += 3;
    // The parameter is optional, so its two tokens are only taken when they fit. In `event 0.5
    // Step loop on` the word after the function is `loop`, which is no kind; i stays on it and
    // ParseClipLine reads it as the next option.
    if (i + 1 < arguments.size())
    {
        const std::string& kind = arguments[i];
        const std::string& value = arguments[i + 1];
        bool parameter = true;
        if (kind == "float")
            parameter = ParseFloat(value, event.floatParameter);
        else if (kind == "int")
            parameter = ParseValue(value, event.intParameter);
        else if (kind == "string")
            event.stringParameter = value;
        else
            parameter = false;
        // The words float and int commit the event to a number, so a bad number fails the event
        // here instead of leaving `float` to be reported as an unknown clip option.
        if (parameter)
            i += 2;
        else if (kind == "float" || kind == "int")
            return false;
    }
    clip.events.push_back(event);
    return true;
}

// Callers pass the states of one layer, so a state name has to be unique only within its layer.
bool HasName(const std::vector<DescribedState>& states, const std::string& name)
{
    return std::any_of(states.begin(), states.end(), [&](const DescribedState& s) { return s.name == name; });
}
} // namespace describedanimation

using namespace describedanimation;

namespace
{
// What a clip option takes, for its error: a key written without its time or
// with a time below the one before is the usual slip.
std::string ClipOptionForm(const std::string& option)
{
    const std::string keys = "keys <t>,<x>,<y>,<z>, their times from 0 rising";
    if (option == "length")
        return "seconds above 0";
    if (option == "rate")
        return "1..1000 samples a second";
    if (option == "loop" || option == "legacy")
        return "on or off";
    if (option == "root-motion")
        return "one path, given once";
    if (option == "position")
        return "a path, then " + keys;
    if (option == "turn")
        return "a path, x, y or z, then keys <t>,<degrees>, their times from 0 rising";
    if (option == "material")
        return "a path and a property, then keys <t>,<value>, their times from 0 rising";
    // The upper bound is worked out from the constant, 155 - 1 = 154, so the message stays in step
    // with the range test in ParseClipLine.
    if (option == "muscle")
        return "an attribute 0.." + std::to_string(kClipMuscleAttributes - 1) +
               ", then keys <t>,<value>, their times from 0 rising";
    // Only event gets this far; the other options that ParseClipLine knows are answered above.
    return "<t> <function> [float <v>|int <n>|string <text>], the events in time order";
}
} // namespace

// Reads the options from left to right and stops at the first bad one, with `error` naming it. On
// false the clip may be partly filled, so the caller has to drop it, as ParseAssetStatement does.
// A repeated length, rate, loop or legacy replaces the earlier value, while curves and events add
// up.
bool ParseClipLine(const std::vector<std::string>& arguments, DescribedClip& clip, std::string& error)
{
    if (arguments.size() < 2 || !ParseValue(arguments[0], clip.localIdentifier))
    {
        error = "clip needs: local ID, name, then length <seconds>, loop on|off, rate <samples/s>, legacy on|off, "
                "position <path> <t>,<x>,<y>,<z>..., turn <path> x|y|z <t>,<degrees>..., "
                "material <path> <property> <t>,<value>..., muscle <attribute> <t>,<value>..., "
                "root-motion <path> and event <t> <function> [float <v>|int <n>|string <text>]";
        return false;
    }
    clip.name = arguments[1];
    for (size_t i = 2; i < arguments.size();)
    {
        // After this i stands on the token behind the option word. ParseEvent expects i on the
        // keyword itself, which is why its branch steps i back by one.
        const std::string& option = arguments[i++];
        // Empty when the line ends after the option, so the branches can look at `value` without
        // reading past the tokens.
        const std::string value = i < arguments.size() ? arguments[i] : std::string();
        bool ok = true;
        if (option == "length" || option == "rate" || option == "loop" || option == "legacy" ||
            option == "root-motion")
        {
            ++i; // the option's one value
            if (option == "length")
                ok = ParseFloat(value, clip.length) && clip.length > 0.0f;
            else if (option == "rate")
                ok = ParseFloat(value, clip.rate) && clip.rate >= 1.0f && clip.rate <= 1000.0f;
            else if (option == "root-motion")
            {
                // i is already past the value here, so i <= size holds only if a value was
                // written. This accepts an empty path that was given and refuses a missing one,
                // which `value` alone cannot tell apart. A second root-motion fails because the
                // flag is already set.
                ok = i <= arguments.size() && !clip.rootMotion && !IsKeyToken(value);
                clip.rootMotion = true;
                clip.rootMotionPath = value;
            }
            else
                ok = value == "on" || value == "off";
            // These two lines run for all five single-value options, so each keeps the old setting
            // unless its own option is at hand. A word other than on reads as off, but for
            // anything except off `ok` is already false.
            clip.loop = option == "loop" ? value == "on" : clip.loop;
            clip.legacy = option == "legacy" ? value == "on" : clip.legacy;
        }
        else if (option == "event")
            ok = ParseEvent(arguments, --i, clip);
        else if (option == "muscle")
        {
            DescribedClipCurve curve;
            curve.kind = DescribedClipCurve::kMuscle;
            ok = ParseValue(value, curve.attribute) && curve.attribute >= 0 && curve.attribute < kClipMuscleAttributes;
            ++i;
            // One value per key, so a key such as "0.5,1" is a time and a muscle value. When the
            // tokens have run out, ParseKeys finds no key and returns false.
            ok = ok && ParseKeys(arguments, i, 1, curve.keys);
            clip.curves.push_back(curve);
        }
        else if (option == "position" || option == "turn" || option == "material")
        {
            DescribedClipCurve curve;
            curve.kind = option == "turn"       ? DescribedClipCurve::kTurn
                         : option == "material" ? DescribedClipCurve::kMaterial
                                                : DescribedClipCurve::kPosition;
            curve.path = value;
            // A token with a comma here means the path was left out: `position 0,0,1,0` fails
            // instead of taking the key as a path. An empty path that was written out is accepted.
            ok = i < arguments.size() && !IsKeyToken(value);
            ++i;
            // A turn has its axis between path and keys: `turn Hips y 0,0 1,90` gives axis 1 and
            // two keys, 0 degrees at time 0 and 90 at time 1. Each axis needs a turn option of its
            // own.
            if (ok && curve.kind == DescribedClipCurve::kTurn)
            {
                curve.axis = i < arguments.size() ? AxisIndex(arguments[i]) : -1;
                ok = curve.axis >= 0;
                ++i;
            }
            if (ok && curve.kind == DescribedClipCurve::kMaterial)
            {
                curve.property = i < arguments.size() ? arguments[i] : std::string();
                // Unlike the path, the property may not be empty. A comma means that the property
                // was left out and a key stands in its place.
                ok = !curve.property.empty() && !IsKeyToken(curve.property);
                ++i;
            }
            // Position keys hold three values after the time and the others one, so "0,1,2,3" fits
            // a position but fails as a turn key.
            ok = ok && ParseKeys(arguments, i, curve.kind == DescribedClipCurve::kPosition ? 3 : 1, curve.keys);
            clip.curves.push_back(curve);
        }
        else
        {
            error = "clip has no option '" + option + "'";
            return false;
        }
        if (!ok)
        {
            error = "clip option " + option + " has a bad value (" + ClipOptionForm(option) + ")";
            return false;
        }
    }
    // Tested after the loop because `legacy on` may stand before or after the curves it rules out,
    // and a later `legacy off` may still undo it.
    const bool animatorOnly = clip.rootMotion || std::any_of(clip.curves.begin(), clip.curves.end(), [](const auto& c) {
        return c.kind == DescribedClipCurve::kMaterial || c.kind == DescribedClipCurve::kMuscle;
    });
    if (clip.legacy && animatorOnly)
    {
        error = "a legacy clip takes position and turn curves and events: material, muscle and root-motion are "
                "the Animator's";
        return false;
    }
    return true;
}

// Builds the node list with each parent ahead of its children: a node is taken only when its
// parent is already listed, which also rules out cycles. Node names are unique, so root-motion and
// bone can refer to a node by name alone. On false the avatar may be partly filled and has to be
// dropped.
bool ParseAvatarLine(const std::vector<std::string>& arguments, DescribedAvatar& avatar, std::string& error)
{
    if (arguments.size() < 3 || !ParseValue(arguments[0], avatar.localIdentifier) || arguments[2].empty())
    {
        error = "avatar needs: local ID, name, root node, then node <name> <parent> <x>,<y>,<z>, "
                "root-motion <node> and bone <human bone index> <node>";
        return false;
    }
    avatar.name = arguments[1];
    // The root is the one node with an empty parent. Node names are never empty, so a later node
    // that gives an empty parent is refused as unknown.
    avatar.nodes.push_back({arguments[2], std::string(), {0, 0, 0}});
    auto known = [&](const std::string& name) {
        return std::any_of(avatar.nodes.begin(), avatar.nodes.end(),
                           [&](const DescribedRigNode& node) { return node.name == name; });
    };
    for (size_t i = 3; i < arguments.size();)
    {
        const std::string& option = arguments[i];
        bool ok = true;
        // Each branch also asks for enough tokens; an option cut short falls through to the last
        // branch, which reports the missing values.
        if (option == "node" && i + 3 < arguments.size())
        {
            DescribedRigNode node{arguments[i + 1], arguments[i + 2], {0, 0, 0}};
            // Tested before the node is added; afterwards it would find its own name taken and
            // could pass as its own parent. `node Hips Root 0,1,0` followed by `node Spine Hips
            // 0,0.2,0` works under a root named Root; in the other order Spine fails, as Hips is
            // not known yet.
            ok = !node.name.empty() && !known(node.name) && known(node.parent) &&
                 ParseNumberList(arguments[i + 3], 3, node.position);
            avatar.nodes.push_back(node);
            i += 4;
        }
        else if (option == "root-motion" && i + 1 < arguments.size())
        {
            avatar.rootMotionNode = arguments[i + 1];
            // The node must already be listed, so root-motion comes after the node line it names,
            // or names the root.
            ok = known(avatar.rootMotionNode);
            i += 2;
        }
        else if (option == "bone" && i + 2 < arguments.size())
        {
            SInt64 bone = 0;
            // The index is read as SInt64 and range-checked first, so the cast to int below loses
            // nothing: 65535 passes and 65536 fails.
            ok = ParseValue(arguments[i + 1], bone) && bone >= 0 && bone <= 0xFFFF;
            if (ok && !known(arguments[i + 2]))
            {
                error = "avatar bone " + arguments[i + 1] + " names '" + arguments[i + 2] +
                        "', which is no node of the avatar (give its node line before the bone)";
                return false;
            }
            avatar.humanBones.push_back({int(bone), arguments[i + 2]});
            i += 3;
        }
        else
        {
            error = option == "node" || option == "root-motion" || option == "bone"
                        ? "avatar option " + option + " lacks its values"
                        : "avatar has no option '" + option + "'";
            return false;
        }
        if (!ok)
        {
            error = "avatar option " + option + " has a bad value (nodes are named once, after their parent)";
            return false;
        }
    }
    return true;
}

namespace describedanimation
{
// parameter <name> <type> <default> at arguments[i], which holds all four.
// False with `problem` set for a missing default, false alone for other bad values.
bool ParseParameter(const std::vector<std::string>& arguments, size_t& i, DescribedController& controller,
                    std::string& problem)
{
    // FloatParameterProblem, ParameterKind and ParseCondition compare against these numbers
    // directly, so a change here has to be made there too.
    static const std::vector<std::pair<std::string, UInt32>> kTypes = {
        {"float", 1}, {"int", 3}, {"bool", 4}, {"trigger", 9}};
    DescribedControllerParameter parameter;
    parameter.name = arguments[i + 1];
    auto type = std::find_if(kTypes.begin(), kTypes.end(), [&](const auto& t) { return t.first == arguments[i + 2]; });
    if (parameter.name.empty() || type == kTypes.end())
        return false;
    // A default that was left out makes the next word take its place: `parameter Speed float state
    // Idle 5` tries to read `state` as the number, and the message quotes that word to show what
    // happened.
    if (!ParseFloat(arguments[i + 3], parameter.defaultValue))
    {
        problem = "parameter '" + parameter.name + "' needs its default after its kind, a number ('" +
                  arguments[i + 3] + "' is none; a bool or trigger takes 0 or 1)";
        return false;
    }
    for (const DescribedControllerParameter& other : controller.parameters)
        if (other.name == parameter.name)
            return false;
    parameter.type = type->second;
    controller.parameters.push_back(parameter);
    // i moves on only after success. On failure it stays on the keyword, which does no harm
    // because the caller gives up on the line.
    i += 4;
    return true;
}

// The pointer leads into controller.parameters, so it holds only until the next parameter is
// added; callers use it at once and do not store it.
const DescribedControllerParameter* FindParameter(const DescribedController& controller, const std::string& name)
{
    for (const DescribedControllerParameter& parameter : controller.parameters)
        if (parameter.name == name)
            return &parameter;
    return nullptr;
}

// Empty when `name` is a float parameter of the controller; otherwise what
// is wrong with it, for an error that says what the state blends by.
std::string FloatParameterProblem(const DescribedController& controller, const std::string& name)
{
    // The text starts with the quoted name so that callers can put their own lead in front, as in
    // "state 'Move' blends by 'Speed', which is ...".
    const DescribedControllerParameter* parameter = FindParameter(controller, name);
    if (parameter == nullptr)
        return "'" + name + "', which is no parameter of the controller (parameters are named before they are used)";
    if (parameter->type != 1)
        return "'" + name + "', which is not a float parameter (blend weights follow float parameters)";
    return std::string();
}

// The name of a parameter type in messages.
const char* ParameterKind(UInt32 type)
{
    // Trigger, type 9, is answered by the default case.
    switch (type)
    {
    case 1: return "float";
    case 3: return "integer";
    case 4: return "bool";
    default: return "trigger";
    }
}

// when <parameter> <mode> <threshold> at arguments[i], which holds all four,
// added to the last transition. The engine never takes a transition whose
// condition tests a parameter of a kind the test does not read (an `if` on a
// float, an `equals` on a float, a `greater` on a bool), so such a condition
// is refused here, with `problem` saying which test fits.
bool ParseCondition(const std::vector<std::string>& arguments, size_t& i, DescribedController& controller,
                    std::string& problem)
{
    static const std::vector<std::pair<std::string, UInt32>> kModes = {
        {"if", 1}, {"if-not", 2}, {"greater", 3}, {"less", 4}, {"equals", 6}, {"not-equal", 7}};
    // Conditions go to the last layer only. After a new `layer`, a `when` fails until that layer
    // has a transition of its own.
    std::vector<DescribedTransition>& transitions = controller.layers.back().transitions;
    if (transitions.empty())
        return false;
    DescribedCondition condition;
    condition.parameter = arguments[i + 1];
    const std::string& test = arguments[i + 2];
    const std::string transition = "transition " + transitions.back().from + " " + transitions.back().to;
    auto mode = std::find_if(kModes.begin(), kModes.end(), [&](const auto& m) { return m.first == test; });
    const DescribedControllerParameter* parameter = FindParameter(controller, condition.parameter);
    // This comes before the test word is judged, so an unknown parameter is reported even if the
    // test is wrong as well, and the pointer can be read below.
    if (parameter == nullptr)
    {
        problem = transition + " tests '" + condition.parameter +
                  "', which is no parameter of the controller (parameters are named before they are used)";
        return false;
    }
    // The threshold is read for if and if-not as well, so a number has to be written there too. A
    // bad test or number leaves `problem` empty and gets the caller's general message.
    if (mode == kModes.end() || !ParseFloat(arguments[i + 3], condition.threshold))
        return false;
    condition.mode = mode->second;
    const UInt32 type = parameter->type;
    // The pairs let through are if and if-not on a bool or trigger, greater and less on a float or
    // integer, and equals and not-equal on an integer. For example, `when Speed equals 1` on a
    // float has mode 6 and type 1, so it is refused.
    const bool boolean = type == 4 || type == 9;
    const char* fits = nullptr;
    if ((condition.mode == 1 || condition.mode == 2) && !boolean)
        fits = "if and if-not test a bool or trigger";
    else if ((condition.mode == 3 || condition.mode == 4) && boolean)
        fits = "greater and less test a float or integer";
    else if ((condition.mode == 6 || condition.mode == 7) && type != 3)
        fits = "equals and not-equal test an integer";
    if (fits != nullptr)
    {
        problem = transition + " tests " + ParameterKind(type) + " parameter '" + condition.parameter + "' by " +
                  test + ", which never holds: " + fits +
                  (boolean ? " (a bool or trigger takes if or if-not)" : " (a float takes greater or less)");
        return false;
    }
    transitions.back().conditions.push_back(condition);
    i += 4;
    return true;
}

// state <name> <clip local ID>|blend <parameter>|blend2d <kind> <x> <y>|direct
// at arguments[i]; i moves past it. False with `problem` set for a blend
// by a parameter that is not a float one, false alone for other bad values.
bool ParseState(const std::vector<std::string>& arguments, size_t& i, DescribedController& controller,
                std::string& problem)
{
    static const std::vector<std::pair<std::string, DescribedState::Motion>> kPlanes = {
        {"simple-directional", DescribedState::kSimpleDirectional},
        {"freeform-directional", DescribedState::kFreeformDirectional},
        {"freeform-cartesian", DescribedState::kFreeformCartesian}};
    DescribedLayer& layer = controller.layers.back();
    DescribedState state;
    state.name = arguments[i + 1];
    const std::string& what = arguments[i + 2];
    // From here i stands behind the motion word, on the first token of a blend's own values. For a
    // clip state or `direct` it is already the next option.
    i += 3;
    if (state.name.empty() || HasName(layer.states, state.name))
        return false;
    if (what == "blend" || what == "blend2d")
    {
        const bool plane = what == "blend2d";
        // blend needs one more token and blend2d three. With i = 5 and 8 tokens, blend2d just
        // fits: 5 + 3 is not above 8.
        if (i + (plane ? 3 : 1) > arguments.size())
            return false;
        state.motion = DescribedState::kBlend1D;
        if (plane)
        {
            auto kind = std::find_if(kPlanes.begin(), kPlanes.end(), [&](const auto& k) { return k.first == arguments[i]; });
            if (kind == kPlanes.end())
                return false;
            state.motion = kind->second;
            ++i;
        }
        state.parameter = arguments[i++];
        if (plane)
            state.parameterY = arguments[i++];
        // Only the first faulty parameter is reported: Y is looked at when X was fine. The
        // parameters must already be in the controller, so their options come before the state.
        problem = FloatParameterProblem(controller, state.parameter);
        if (problem.empty() && plane)
            problem = FloatParameterProblem(controller, state.parameterY);
        if (!problem.empty())
        {
            problem = "state '" + state.name + "' blends by " + problem;
            return false;
        }
    }
    else if (what == "direct")
        state.motion = DescribedState::kDirect;
    else if (!ParseValue(what, state.clip) || state.clip == 0)
        return false;
    // A state that plays a clip keeps the motion DescribedState starts with. A blend is stored
    // without children; ParseChild adds them to this last state, and IncompleteController refuses
    // a blend that got none.
    layer.states.push_back(state);
    return true;
}

// child <clip local ID> <threshold|x,y|parameter> at arguments[i], which
// holds all three, added to the last state, a blend tree. 1D thresholds
// rise (equal ones share the weight); 2D children stand apart.
bool ParseChild(const std::vector<std::string>& arguments, size_t& i, DescribedController& controller,
                std::string& problem)
{
    std::vector<DescribedState>& states = controller.layers.back().states;
    // Only the last state of the last layer can take children, so they must follow their state
    // before another state or layer begins.
    if (states.empty() || states.back().motion == DescribedState::kClip)
    {
        problem = "child follows a state that plays a blend tree (blend, blend2d or direct)";
        return false;
    }
    DescribedState& state = states.back();
    DescribedBlendChild child;
    const std::string& where = arguments[i + 2];
    // ID 0 is refused as it is for a state's own clip. Whether a clip with this ID exists is
    // checked later, in WriteDescribedAnimation.
    bool ok = ParseValue(arguments[i + 1], child.clip) && child.clip != 0;
    i += 3;
    if (!ok)
        return false;
    if (state.motion == DescribedState::kBlend1D)
    {
        if (!ParseFloat(where, child.threshold))
            return false;
        // Comparing with the last child is enough, as the ones before it are already in order.
        // Thresholds 0, 0.5, 0.5 pass; a following 0.25 is refused.
        if (!state.children.empty() && child.threshold < state.children.back().threshold)
        {
            problem = "state '" + state.name + "': child thresholds rise, " + where + " comes after " +
                      std::to_string(state.children.back().threshold);
            return false;
        }
    }
    else if (state.motion == DescribedState::kDirect)
    {
        // In a direct blend each child names the float parameter that weighs it, so the third
        // token is a name here and not a number.
        child.parameter = where;
        problem = FloatParameterProblem(controller, where);
        if (!problem.empty())
        {
            problem = "state '" + state.name + "' weighs a child by " + problem;
            return false;
        }
    }
    else
    {
        if (!ParseNumberList(where, 2, child.position))
            return false;
        // Positions are compared as parsed numbers, not as text, so "0.5,1" and "0.50,1.0" clash.
        // The match is exact: points that differ only slightly are both kept.
        for (const DescribedBlendChild& other : state.children)
            if (other.position[0] == child.position[0] && other.position[1] == child.position[1])
            {
                problem = "state '" + state.name + "': two children at " + where;
                return false;
            }
    }
    state.children.push_back(child);
    return true;
}

// layer <name> at arguments[i]: a new layer, later states and transitions its own.
bool ParseLayer(const std::vector<std::string>& arguments, size_t& i, DescribedController& controller)
{
    DescribedLayer layer;
    layer.name = arguments[i + 1];
    i += 2;
    // Tested against all layers so far, including the one ParseControllerLine creates at the
    // start.
    const bool taken = std::any_of(controller.layers.begin(), controller.layers.end(),
                                   [&](const DescribedLayer& other) { return other.name == layer.name; });
    if (layer.name.empty() || taken)
        return false;
    controller.layers.push_back(layer);
    return true;
}

// What a finished controller lacks: a layer without states, a blend tree
// without children. Empty when complete.
std::string IncompleteController(const DescribedController& controller)
{
    // Can only be judged when the whole line has been read, since states and children arrive as
    // later options.
    for (const DescribedLayer& layer : controller.layers)
    {
        // The first layer exists without being named on the line, so its message leaves the layer
        // name out.
        if (layer.states.empty())
            return &layer == &controller.layers.front()
                       ? "controller '" + controller.name + "' has no state"
                       : "controller '" + controller.name + "': layer '" + layer.name + "' has no state";
        for (const DescribedState& state : layer.states)
            if (state.motion != DescribedState::kClip && state.children.empty())
                return "controller '" + controller.name + "': state '" + state.name + "' blends no child";
    }
    return std::string();
}
} // namespace describedanimation

// Each option either adds a parameter, state, transition or layer, or changes the last one of its
// kind in the current layer. `problem` carries a helper's exact complaint; when it is empty, the
// general message for the option is used. On false the controller may be partly filled and has to
// be dropped.
bool ParseControllerLine(const std::vector<std::string>& arguments, DescribedController& controller,
                         std::string& error)
{
    if (arguments.size() < 2 || !ParseValue(arguments[0], controller.localIdentifier))
    {
        error = "controller needs: local ID, name, then parameter <name> float|int|bool|trigger <default>, "
                "state <name> <clip local ID>|blend <parameter>|blend2d simple-directional|freeform-directional|"
                "freeform-cartesian <x parameter> <y parameter>|direct [speed <s>] [normalized on|off] "
                "[child <clip local ID> <threshold>|<x>,<y>|<parameter>]..., transition <from> <to> "
                "[duration <s>] [exit-time <t>] [when <parameter> if|if-not|greater|less|equals|not-equal "
                "<threshold>] and layer <name> [weight <w>] [blending override|additive]";
        return false;
    }
    controller.name = arguments[1];
    // There is at least one layer from the start, so layers.back() is valid throughout, and
    // options given before any `layer` belong to this one. Its name counts as taken: `layer Base`
    // is refused.
    controller.layers.assign(1, DescribedLayer());
    controller.layers[0].name = "Base";
    for (size_t i = 2; i < arguments.size();)
    {
        const std::string& option = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // Fetched again for each option, because adding a layer can move the vector's elements and
        // also changes which one is last.
        DescribedLayer& layer = controller.layers.back();
        // False until a `layer` option was read; weight and blending are refused until then.
        const bool laterLayer = controller.layers.size() > 1;
        std::string problem;
        bool ok = true;
        if (option == "parameter")
            ok = i + 3 < arguments.size() && ParseParameter(arguments, i, controller, problem);
        else if (option == "state" && i + 2 < arguments.size())
            ok = ParseState(arguments, i, controller, problem);
        else if (option == "child" && i + 2 < arguments.size())
            ok = ParseChild(arguments, i, controller, problem);
        else if (option == "speed" && hasValue)
        {
            // Applies to the last state of the current layer. Any finite number is taken, negative
            // ones and 0 included.
            ok = !layer.states.empty() && ParseFloat(arguments[i + 1], layer.states.back().speed);
            i += 2;
        }
        else if (option == "normalized" && hasValue)
        {
            const std::string& value = arguments[i + 1];
            // Only a direct blend takes this option, so it has to follow such a state; children
            // may stand in between, as they do not change which state is last.
            ok = !layer.states.empty() && layer.states.back().motion == DescribedState::kDirect &&
                 (value == "on" || value == "off");
            if (ok)
                layer.states.back().normalized = value == "on";
            i += 2;
        }
        else if (option == "transition" && i + 2 < arguments.size())
        {
            DescribedTransition transition;
            transition.from = arguments[i + 1];
            transition.to = arguments[i + 2];
            // Both ends must already be states of the current layer, and the first one missing is
            // reported. The same name twice is allowed and joins a state to itself.
            for (const std::string* name : {&transition.from, &transition.to})
                if (problem.empty() && !HasName(layer.states, *name))
                    problem = "transition " + transition.from + " " + transition.to + ": '" + *name +
                              "' is no state of layer '" + layer.name +
                              "' (states are named before their transitions, and a transition joins states of "
                              "its own layer)";
            ok = problem.empty();
            layer.transitions.push_back(transition);
            i += 3;
        }
        else if ((option == "duration" || option == "exit-time") && hasValue)
        {
            float value = 0.0f;
            // Both options need a transition before them in the same layer and refuse negative
            // numbers.
            ok = !layer.transitions.empty() && ParseFloat(arguments[i + 1], value) && value >= 0.0f;
            if (ok && option == "duration")
                layer.transitions.back().duration = value;
            else if (ok)
            {
                layer.transitions.back().exitTime = value;
                // The flag tells an exit time of 0 that was written out from none given; the
                // number alone could not.
                layer.transitions.back().hasExitTime = true;
            }
            i += 2;
        }
        else if (option == "when")
            ok = i + 3 < arguments.size() && ParseCondition(arguments, i, controller, problem);
        else if (option == "layer" && hasValue)
            ok = ParseLayer(arguments, i, controller);
        else if (option == "weight" && hasValue)
        {
            // The base layer is always laid at full weight.
            ok = laterLayer && ParseFloat(arguments[i + 1], layer.weight) && layer.weight >= 0.0f && layer.weight <= 1.0f;
            i += 2;
        }
        else if (option == "blending" && hasValue)
        {
            const std::string& value = arguments[i + 1];
            ok = laterLayer && (value == "override" || value == "additive");
            layer.additive = value == "additive";
            i += 2;
        }
        else
        {
            // Tells a known option that was cut short from an unknown word. A new option has to be
            // added here as well, or a short one is reported as not existing.
            static const std::vector<std::string> kOptions = {
                "parameter", "state", "child", "speed", "normalized", "transition", "duration", "exit-time", "when",
                "layer", "weight", "blending"};
            error = std::find(kOptions.begin(), kOptions.end(), option) != kOptions.end()
                        ? "controller option " + option + " lacks its values"
                        : "controller has no option '" + option + "'";
            return false;
        }
        if (!ok)
        {
            error = !problem.empty() ? "controller '" + controller.name + "': " + problem
                                     : "controller option " + option +
                                           " has a bad value (states and parameters are named once, before they "
                                           "are used; a layer's weight and blending follow it)";
            return false;
        }
    }
    // Also clears `error` on success, since a complete controller gives an empty string.
    error = IncompleteController(controller);
    return error.empty();
}

namespace
{
// A clip, avatar or controller statement: the asset parsed from the tokens
// after the keyword, its local ID claimed, appended to `assets`.
template<class Asset>
bool ParseAssetStatement(bool (*parse)(const std::vector<std::string>&, Asset&, std::string&), const Tokens& tokens,
                         int line, DescribedFile& file, std::vector<Asset>& assets, std::string& error)
{
    // A fresh record for each statement: when parsing or the ID claim fails, the partly filled
    // asset is dropped here and the file's list stays as it was.
    Asset asset;
    asset.line = line;
    // The order matters: the ID is known only after parsing, and a line that fails to parse claims
    // none.
    if (!parse(tokens.Arguments(), asset, error) || !ClaimLocalID(asset.localIdentifier, file, error))
        return false;
    assets.push_back(asset);
    return true;
}
} // namespace

// The asset type is deduced from the line parser and the list passed in, so the two must belong
// together.
bool ParseClipStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    return ParseAssetStatement(ParseClipLine, tokens, line, file, file.clips, error);
}

bool ParseAvatarStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    return ParseAssetStatement(ParseAvatarLine, tokens, line, file, file.avatars, error);
}

bool ParseControllerStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    return ParseAssetStatement(ParseControllerLine, tokens, line, file, file.controllers, error);
}

// Writes clips, then avatars, then controllers. The calls are joined by &&, so the first failure
// ends the run and later kinds are not tried.
bool WriteDescribedAnimation(FileBuild& build, std::string& error)
{
    const DataBuildContext& context = build.context;
    const std::vector<DescribedClip>& clips = build.file.clips;
    const char* does = "compiles animation assets";
    // Looks the ID up among all clips of the file, wherever their lines stand, so a controller
    // line may come before the clips it plays.
    const auto isAClip = [&](SInt64 localIdentifier) {
        return std::any_of(clips.begin(), clips.end(),
                           [&](const DescribedClip& clip) { return clip.localIdentifier == localIdentifier; });
    };
    return WriteAssets(clips, "clip", context.writeClip != nullptr, does,
                       [&](const DescribedClip& clip, std::string& problem) {
                           return context.writeClip(clip, build.writer, problem);
                       },
                       error) &&
           WriteAssets(build.file.avatars, "avatar", context.writeAvatar != nullptr, does,
                       [&](const DescribedAvatar& avatar, std::string& problem) {
                           return context.writeAvatar(avatar, build.writer, problem);
                       },
                       error) &&
           // A controller's clips are checked before the writer is asked for.
           WriteAssets(build.file.controllers, "controller", true, does,
                       [&](const DescribedController& controller, std::string& problem) {
                           // The line parsers see only their own line, so this is the first point
                           // where a controller's clip IDs can be matched with the file's clips.
                           // One unknown ID stops this controller before its writer is called.
                           for (const DescribedLayer& layer : controller.layers)
                               for (const DescribedState& state : layer.states)
                               {
                                   // Gathers a state's own clip or those of its children, so one
                                   // loop checks both. A blend state has no clip of its own, and
                                   // ParseChild gives no children to a state that plays a clip.
                                   std::vector<SInt64> played;
                                   if (state.motion == DescribedState::kClip)
                                       played.push_back(state.clip);
                                   for (const DescribedBlendChild& child : state.children)
                                       played.push_back(child.clip);
                                   for (SInt64 clip : played)
                                       if (!isAClip(clip))
                                       {
                                           problem = "state '" + state.name + "' plays " + std::to_string(clip) +
                                                     ", which is no clip line of the file";
                                           return false;
                                       }
                               }
                           // The null test sits here because WriteAssets is told `true` above: the
                           // clip check then runs even when no controller writer is set, and such
                           // a build fails at this point instead.
                           return context.writeController != nullptr &&
                                  context.writeController(controller, build.writer, problem);
                       },
                       error);
}
