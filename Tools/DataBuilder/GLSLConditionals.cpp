/*
 * Resolves the #if family of a GLSL source line by line, copying the kept lines to the output and
 * dropping the others. A stack holds one Branch per open conditional, and its top alone says
 * whether the current line is kept. Conditions are evaluated by Condition against the macros known
 * at that line, which kept #define and #undef lines change as the reading goes on. A conditional
 * that reads an extension macro is not resolved: its directives and all its branches are passed on
 * for the device's compiler to decide.
 */
#include "Tools/DataBuilder/GLSLConditionals.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace
{
using Macros = std::map<std::string, std::string>;

// A recursive-descent evaluator of one condition.
class Condition
{
public:
    // Keeps references to both arguments, so they must outlive the object.
    Condition(const std::string& text, const Macros& macros) : m_Text(text), m_Macros(macros) {}

    // False on a malformed condition; `deviceDecides` when the condition
    // reads an extension macro, which only the device's compiler knows.
    bool Evaluate(long& value, bool& deviceDecides, std::string& error)
    {
        // Or is the loosest binding level, and each level calls the next tighter one for its
        // operands, down to Primary.
        value = Or();
        deviceDecides = m_DeviceDecides;
        Skip();
        // Text left over means the grammar stopped early: "1 & 2" ends after the 1 and gives
        // "unexpected '& 2'". After a Fail nothing is left, so its message stands.
        if (m_Error.empty() && m_At != m_Text.size())
            m_Error = "unexpected '" + m_Text.substr(m_At) + "'";
        error = m_Error;
        return m_Error.empty();
    }

private:
    void Skip()
    {
        while (m_At < m_Text.size() && std::isspace(static_cast<unsigned char>(m_Text[m_At])))
            ++m_At;
    }
    bool Take(const char* token)
    {
        Skip();
        const std::string t(token);
        // m_At may equal the text's length, where compare sees an empty rest and finds no match.
        // It must never go beyond, as compare would throw.
        if (m_Text.compare(m_At, t.size(), t) != 0)
            return false;
        // "<" is not "<=", "!" not "!=", "&" is no operator of its own.
        const char next = m_At + t.size() < m_Text.size() ? m_Text[m_At + t.size()] : '\0';
        if ((t == "<" || t == ">" || t == "!") && next == '=')
            return false;
        m_At += t.size();
        return true;
    }
    // Returns an empty text and consumes nothing but blanks when no name starts here; callers
    // treat that as an error.
    std::string Name()
    {
        Skip();
        const size_t start = m_At;
        while (m_At < m_Text.size() && (std::isalnum(static_cast<unsigned char>(m_Text[m_At])) || m_Text[m_At] == '_'))
            ++m_At;
        return m_Text.substr(start, m_At - start);
    }
    // Keeps the first problem only, and moves to the end of the text so that no further Take
    // succeeds and the levels above return. The 0 is a filler that Evaluate's false makes
    // meaningless.
    long Fail(const std::string& problem)
    {
        if (m_Error.empty())
            m_Error = problem;
        m_At = m_Text.size();
        return 0;
    }
    long Or()
    {
        long value = And();
        // And() stands before `value` on purpose: the C++ || skips its right side when the left is
        // true, and the operand's text must be consumed either way. Swapped, "1 || 2" would leave
        // the 2 unread and fail as unexpected text.
        while (Take("||"))
            value = (And() != 0 || value != 0) ? 1 : 0;
        return value;
    }
    long And()
    {
        long value = Equality();
        // The operand is read first for the same reason as in Or.
        while (Take("&&"))
            value = (Equality() != 0 && value != 0) ? 1 : 0;
        return value;
    }
    long Equality()
    {
        long value = Relation();
        for (;;)
        {
            // Chains group from the left with 0 or 1 as the result so far: "3 == 3 == 1" compares
            // 1 with 1 and gives 1.
            if (Take("=="))
                value = value == Relation();
            else if (Take("!="))
                value = value != Relation();
            else
                return value;
        }
    }
    long Relation()
    {
        long value = Sum();
        for (;;)
        {
            if (Take("<="))
                value = value <= Sum();
            else if (Take(">="))
                value = value >= Sum();
            else if (Take("<"))
                value = value < Sum();
            else if (Take(">"))
                value = value > Sum();
            else
                return value;
        }
    }
    long Sum()
    {
        long value = Product();
        for (;;)
        {
            if (Take("+"))
                value += Product();
            else if (Take("-"))
                value -= Product();
            else
                return value;
        }
    }
    long Product()
    {
        long value = Unary();
        for (;;)
        {
            if (Take("*"))
                value *= Unary();
            else if (Take("/") || Take("%"))
            {
                // Take has just stepped over the operator, so it is the character before m_At. It
                // must be read before Unary moves on.
                const bool divide = m_Text[m_At - 1] == '/';
                const long divisor = Unary();
                // A failed operand also returns 0 and lands here, but Fail keeps the earlier
                // message: "4 /" reports a missing value, not a division by zero.
                if (divisor == 0)
                    return Fail("division by zero");
                value = divide ? value / divisor : value % divisor;
            }
            else
                return value;
        }
    }
    // Calls itself so that prefixes can be stacked, and binds tighter than every two-sided
    // operator: "!0 == 1" is (!0) == 1.
    long Unary()
    {
        if (Take("!"))
            return Unary() == 0 ? 1 : 0;
        if (Take("-"))
            return -Unary();
        return Primary();
    }
    long Primary()
    {
        Skip();
        if (Take("("))
        {
            const long value = Or();
            if (!Take(")"))
                return Fail("a ')' is missing");
            return value;
        }
        if (m_At < m_Text.size() && std::isdigit(static_cast<unsigned char>(m_Text[m_At])))
        {
            char* end = nullptr;
            // Base 0 reads C notation: 0x10 is 16 and 010 is 8. Reading stops at the first
            // character that does not belong to the number, and parsing goes on from there.
            const long value = std::strtol(m_Text.c_str() + m_At, &end, 0);
            m_At = static_cast<size_t>(end - m_Text.c_str());
            return value;
        }
        const std::string name = Name();
        if (name.empty())
            return Fail("a value is missing");
        if (name == "defined")
        {
            // Both `defined X` and `defined(X)` are accepted; the closing parenthesis is required
            // only if one was opened.
            const bool parenthesised = Take("(");
            const std::string macro = Name();
            if (macro.empty() || (parenthesised && !Take(")")))
                return Fail("defined needs a macro name");
            m_DeviceDecides = m_DeviceDecides || IsExtensionMacro(macro);
            // Only the presence counts, so a macro with the value 0 or an empty value is defined.
            return m_Macros.count(macro) != 0 ? 1 : 0;
        }
        m_DeviceDecides = m_DeviceDecides || IsExtensionMacro(name);
        const auto found = m_Macros.find(name);
        // An unknown name counts as 0, as in the C preprocessor.
        if (found == m_Macros.end())
            return 0;
        char* end = nullptr;
        const long value = std::strtol(found->second.c_str(), &end, 0);
        // The whole value must be one integer; a value naming another macro is not followed. A
        // function-like macro, stored with an empty value, is refused here though `defined` finds
        // it.
        if (found->second.empty() || *end != '\0')
            return Fail("the value of " + name + " is no integer");
        return value;
    }

    // GL_ES is looked up among the macros like any ordinary name.
    static bool IsExtensionMacro(const std::string& name) { return name.rfind("GL_", 0) == 0 && name != "GL_ES"; }

    const std::string& m_Text;
    const Macros& m_Macros;
    size_t m_At = 0;
    std::string m_Error;
    // Never cleared once set: "1 || defined(GL_X)" is left to the device although its value is
    // already certain.
    bool m_DeviceDecides = false;
};

// One open conditional: whether its enclosing lines are kept, whether one
// of its branches was taken, whether the current branch is kept, and
// whether the device decides it (its lines and directives stay as they are).
struct Branch
{
    bool outerActive;
    bool taken;
    bool active;
    bool deviceDecides = false;
    GLSLLine opened; // where its #if is
};

// The directive of a line ("if", "define", ...) and the text after it.
bool SplitDirective(const std::string& line, std::string& name, std::string& rest)
{
    if (line.empty() || line[0] != '#')
        return false;
    size_t at = 1;
    while (at < line.size() && line[at] == ' ')
        ++at;
    const size_t start = at;
    // The name ends at the first character that is no letter, so "#if(X)" splits into "if" and
    // "(X)".
    while (at < line.size() && std::isalpha(static_cast<unsigned char>(line[at])))
        ++at;
    name = line.substr(start, at - start);
    const size_t text = line.find_first_not_of(" \t", at);
    rest = text == std::string::npos ? std::string() : line.substr(text);
    return true;
}

// The macro a #define line defines and its value (1 for an empty value;
// a function-like macro records its name only).
void Define(const std::string& rest, Macros& macros)
{
    size_t end = 0;
    while (end < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[end])) || rest[end] == '_'))
        ++end;
    const std::string name = rest.substr(0, end);
    // Only a parenthesis directly after the name makes a function-like macro; in "A (1)" the value
    // is "(1)".
    if (end < rest.size() && rest[end] == '(')
    {
        macros[name] = "";
        return;
    }
    const size_t value = rest.find_first_not_of(" \t", end);
    macros[name] = value == std::string::npos ? "1" : rest.substr(value);
}
} // namespace

// The macros are taken by value, so the source's own #define lines do not reach the caller's map.
// On failure `out` holds the lines kept so far, and `where`, if given, the origin of the offending
// line.
bool ResolveGLSLConditionals(const std::string& glsl, Macros macros, std::string& out, std::string& error,
                             GLSLLine* where)
{
    std::vector<Branch> open;
    GLSLLine at; // the origin of the line being read
    const auto fault = [&](const GLSLLine& line) {
        if (where != nullptr)
            *where = line;
        return false;
    };
    std::istringstream in(glsl);
    out.clear();
    // The top is enough, because a branch is made active only if the lines around it are.
    const auto active = [&] { return open.empty() || open.back().active; };
    const auto evaluate = [&](const std::string& condition, const std::string& line, bool& result, bool& device) {
        long value = 0;
        std::string problem;
        if (!Condition(condition, macros).Evaluate(value, device, problem))
        {
            error = line + ": " + problem;
            return fault(at);
        }
        result = value != 0;
        return true;
    };
    for (std::string line; std::getline(in, line);)
    {
        std::string name, rest;
        GLSLLine mark;
        if (std::sscanf(line.c_str(), "#line %d %d", &mark.line, &mark.source) == 2 && line.rfind("#line ", 0) == 0)
            at = {mark.line - 1, mark.source}; // the number of the line before the next
        else
            ++at.line;
        if (!SplitDirective(line, name, rest))
        {
            if (active())
                out += line + "\n";
            continue;
        }
        if (name == "if" || name == "ifdef" || name == "ifndef")
        {
            bool value = false, device = false;
            // Inside dropped text the condition is not evaluated, so a malformed one there is no
            // error. The branch is still pushed, to pair with its #endif.
            if (!active())
                value = false;
            else if (name == "if")
            {
                if (!evaluate(rest, line, value, device))
                    return false;
            }
            else
            {
                // Comparing the two truths serves both forms: for #ifndef the right side is false,
                // so an undefined macro gives true.
                value = (macros.count(rest) != 0) == (name == "ifdef");
                device = rest.rfind("GL_", 0) == 0 && rest != "GL_ES";
            }
            if (device)
                out += line + "\n";
            // active() still refers to the enclosing branch here, as its value is taken before the
            // push. With `device` set the branch is active whatever the value is.
            open.push_back({active(), value, active() && (value || device), device, at});
        }
        else if (name == "elif" || name == "else")
        {
            if (open.empty())
            {
                error = line + " without an #if";
                return fault(at);
            }
            Branch& branch = open.back();
            // The #if went to the output, so its #elif and #else follow unevaluated, and `active`
            // stays as it is to keep the lines of each branch.
            if (branch.deviceDecides)
            {
                if (branch.outerActive)
                    out += line + "\n";
                continue;
            }
            // The true serves #else, which has no condition, and an #elif that is not evaluated
            // because an earlier branch was taken or the outer lines are dropped.
            bool value = true, device = false;
            if (name == "elif" && branch.outerActive && !branch.taken && !evaluate(rest, line, value, device))
                return false;
            // The #if before it has been resolved and is not in the output, so this #elif could
            // not be passed on: it would have no #if to belong to.
            if (device)
            {
                error = line + ": only an #if that the device decides may have an #elif that it decides";
                return fault(at);
            }
            // For "#if 0", "#elif 1", "#else" the flag `taken` starts false, the #elif becomes
            // active and sets it, and the #else then finds it set and stays dropped.
            branch.active = branch.outerActive && !branch.taken && value;
            branch.taken = branch.taken || branch.active;
        }
        else if (name == "endif")
        {
            if (open.empty())
            {
                error = "#endif without an #if";
                return fault(at);
            }
            // Written only where its #if was, so the conditionals in the output stay balanced.
            if (open.back().deviceDecides && open.back().outerActive)
                out += line + "\n";
            open.pop_back();
        }
        else if (active())
        {
            // Only kept lines change the macros; a #define in a dropped branch has no effect on
            // later conditions.
            if (name == "define")
                Define(rest, macros);
            else if (name == "undef")
                macros.erase(rest);
            // Definitions are copied as well as recorded, since the kept code may still use the
            // macros. Other directives, #line among them, pass through unchanged.
            out += line + "\n";
        }
    }
    if (!open.empty())
    {
        error = "an #if is not closed";
        // With several left open, the innermost one is reported, at the line of its #if rather
        // than at the end of the text.
        return fault(open.back().opened);
    }
    return true;
}
