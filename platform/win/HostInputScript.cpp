// The headless host's input script: actions keyed by frame number, applied to the key and
// joystick tables (and the window's uncovering) as the frames go by.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/host/Host.h"
#include "platform/win/HostInput.h"
#include "platform/win/WinJoystick.h"
#include "platform/win/WinKeyboard.h"

namespace {

// Parses the headless host's input script into actions tagged with a frame number, then feeds them
// to the key, joystick and uncovering calls of HostInput.h as the frame counter moves. Loading
// parses the whole text first and only then, under ScriptLock, replaces the action list, resets
// the counter and applies frame 0. Each HostAdvanceInputFrame call bumps the counter and applies
// every not-yet-applied action whose frame has been reached. NextAction marks how far into the
// sorted list application has got, so each action is applied once. The list, cursor and counter
// are shared between threads and are only touched with ScriptLock held.
enum class ActionKind { KeyDown, KeyUp, JoyAttach, JoyDetach, JoyPosition, JoyButtons, Uncover };

struct ScriptAction {
    uint32_t frame;
    ActionKind kind;
    // Only the joystick actions use b and c; ParseLine zeroes them for every other verb.
    uint32_t a;   // key code or joystick number
    uint32_t b;   // x or buttons
    uint32_t c;   // y
};

std::mutex ScriptLock;
// Indexes Actions: every entry before it has already been applied.
std::vector<ScriptAction> Actions;   // sorted by frame, script order kept within a frame
size_t NextAction = 0;
uint32_t CurrentFrame = 0;

// Base 0 lets strtoull take decimal, "0x" hex and also leading-zero octal, so "010" reads as 8.
bool ParseNumber(const std::string& token, uint32_t* value)
{
    if (token.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(token.c_str(), &end, 0);
    // The whole token must be used and the value must fit 32 bits; "12a" and "4294967296" both
    // fail.
    if (errno != 0 || end == token.c_str() || *end != '\0' || v > 0xFFFFFFFFull) return false;
    // strtoull accepts a minus sign and wraps the value, so "-1" would otherwise pass as
    // 0xFFFFFFFF.
    if (token[0] == '-') return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

bool ParseKey(std::string token, uint32_t* key)
{
    // Upper-casing first makes names case-insensitive and turns a letter into its virtual-key
    // code: "a" becomes 'A', 0x41.
    for (auto& ch : token) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    struct Named {
        const char* name;
        int vk;
    };
    static const Named names[] = {
        {"LEFT", VK_LEFT},     {"RIGHT", VK_RIGHT},   {"UP", VK_UP},
        {"DOWN", VK_DOWN},     {"RETURN", VK_RETURN}, {"ENTER", VK_RETURN},
        {"ESCAPE", VK_ESCAPE}, {"ESC", VK_ESCAPE},    {"SPACE", VK_SPACE},
        {"SHIFT", VK_SHIFT},   {"CONTROL", VK_CONTROL}, {"CTRL", VK_CONTROL},
        {"TAB", VK_TAB},       {"BACK", VK_BACK},     {"PAUSE", VK_PAUSE},
    };
    for (const auto& n : names) {
        if (token == n.name) {
            *key = static_cast<uint32_t>(n.vk);
            return true;
        }
    }
    // A single letter or digit is its own virtual-key code; a lone "F" lands here as the F key,
    // not a function key.
    if (token.size() == 1 && std::isalnum(static_cast<unsigned char>(token[0]))) {
        *key = static_cast<unsigned char>(token[0]);
        return true;
    }
    // "F5" gives n = 5 and so VK_F1 + 4. "F0" and "F13" fail here rather than being read as
    // numbers.
    if (token.size() >= 2 && token[0] == 'F' && std::isdigit(static_cast<unsigned char>(token[1]))) {
        uint32_t n = 0;
        if (ParseNumber(token.substr(1), &n) && n >= 1 && n <= 12) {
            *key = static_cast<uint32_t>(VK_F1) + n - 1;
            return true;
        }
        return false;
    }
    uint32_t n = 0;
    // Other tokens are plain codes from 1 to 255; the upper-casing leaves "0x1B" readable, because
    // strtoull also takes "0X".
    if (!ParseNumber(token, &n) || n == 0 || n > 255) return false;
    *key = n;
    return true;
}

bool ParseLine(const std::string& line, ScriptAction* action)
{
    std::istringstream in(line);
    std::string frame, verb;
    // Every line needs a frame and a verb; the remaining tokens are checked per verb, and extra
    // tokens make the line fail.
    if (!(in >> frame >> verb)) return false;
    if (!ParseNumber(frame, &action->frame)) return false;
    std::vector<std::string> rest;
    for (std::string t; in >> t;) rest.push_back(t);
    action->b = action->c = 0;
    if (verb == "down" || verb == "up") {
        action->kind = verb == "down" ? ActionKind::KeyDown : ActionKind::KeyUp;
        return rest.size() == 1 && ParseKey(rest[0], &action->a);
    }
    if (verb == "uncover") {
        action->kind = ActionKind::Uncover;
        return rest.empty();
    }
    if (verb != "joy" || rest.size() < 2) return false;
    // The joystick number must be below JOYSTICK_MAX_DEVICES for every joy verb. "3 joy 2 pos
    // 32768 0" sets joystick 2 at frame 3.
    if (!ParseNumber(rest[0], &action->a) || action->a >= JOYSTICK_MAX_DEVICES) return false;
    if (rest[1] == "attach" && rest.size() == 2) {
        action->kind = ActionKind::JoyAttach;
        return true;
    }
    if (rest[1] == "detach" && rest.size() == 2) {
        action->kind = ActionKind::JoyDetach;
        return true;
    }
    if (rest[1] == "pos" && rest.size() == 4) {
        action->kind = ActionKind::JoyPosition;
        return ParseNumber(rest[2], &action->b) && ParseNumber(rest[3], &action->c) &&
               action->b <= 65535 && action->c <= 65535;
    }
    if (rest[1] == "buttons" && rest.size() == 3) {
        action->kind = ActionKind::JoyButtons;
        return ParseNumber(rest[2], &action->b);
    }
    return false;
}

void Apply(const ScriptAction& action)
{
    switch (action.kind) {
    // The key table is set before the message is posted, so the table already shows the key down
    // when the window handles it.
    case ActionKind::KeyDown:
        HostSetKeyDown(static_cast<int>(action.a), true);
        HostPostKeyMessage(static_cast<int>(action.a), true);
        break;
    case ActionKind::KeyUp:
        HostSetKeyDown(static_cast<int>(action.a), false);
        HostPostKeyMessage(static_cast<int>(action.a), false);
        break;
    case ActionKind::JoyAttach: HostJoystickAttach(action.a); break;
    case ActionKind::JoyDetach: HostJoystickDetach(action.a); break;
    case ActionKind::JoyPosition: HostJoystickSetPosition(action.a, action.b, action.c); break;
    case ActionKind::JoyButtons: HostJoystickSetButtons(action.a, action.b); break;
    case ActionKind::Uncover: HostWindowUncovered(); break;
    }
}

// Called with ScriptLock held.
void ApplyCurrentFrame()
{
    while (NextAction < Actions.size() && Actions[NextAction].frame <= CurrentFrame) Apply(Actions[NextAction++]);
}

}  // namespace

bool HostLoadInputScript(const std::string& text, std::string* error)
{
    std::vector<ScriptAction> parsed;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Everything from '#' on is dropped, and a line that is then blank or whitespace-only is
        // skipped but still counted for errors.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        ScriptAction action{};
        if (!ParseLine(line, &action)) {
            if (error != nullptr)
                *error = "input script line " + std::to_string(lineNumber) + ": " + line;
            return false;
        }
        parsed.push_back(action);
    }
    // A stable sort keeps the script's own order among actions of the same frame, so "0 down A"
    // written before "0 up A" stays in that order.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const ScriptAction& l, const ScriptAction& r) { return l.frame < r.frame; });
    // Parsing happens before the lock, so a failing script leaves the earlier one and its frame
    // count untouched.
    std::lock_guard<std::mutex> lock(ScriptLock);
    Actions = std::move(parsed);
    NextAction = 0;
    CurrentFrame = 0;
    ApplyCurrentFrame();
    return true;
}

bool HostLoadInputScriptFile(const std::string& hostPath, std::string* error)
{
    std::string text, why;
    if (!HostReadScriptFile(hostPath, "input script", &text, &why)) {
        if (error != nullptr) *error = why;
        return false;
    }
    return HostLoadInputScript(text, error);
}

void HostAdvanceInputFrame()
{
    {
        // The lock is released before the wait below, so other threads can read HostInputFrame
        // while this one waits.
        std::lock_guard<std::mutex> lock(ScriptLock);
        ++CurrentFrame;
        ApplyCurrentFrame();
    }
    // The clock stands still while the presenting thread waits here, so however late the window's
    // thread comes to take what was posted to it (the script's keys, a close the game asks for
    // again), it acts on the frame it was posted in (an Esc closes before the next frame runs);
    // otherwise frames would run on ahead of it on a busy machine.
    HostAwaitKeyWindowRest();
}

uint32_t HostInputFrame()
{
    std::lock_guard<std::mutex> lock(ScriptLock);
    return CurrentFrame;
}

void HostClearInputScript()
{
    std::lock_guard<std::mutex> lock(ScriptLock);
    // The counter goes back to 0 and nothing is applied until the next load; keys the script held
    // stay as they are.
    Actions.clear();
    NextAction = 0;
    CurrentFrame = 0;
}
