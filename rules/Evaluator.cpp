// The expression evaluator of "コードの実行": integers, common and stage variables, the statuses
// of a character through "my", "tg" and "pl", the system values, + - * / % =, parentheses and
// rand. ReduceParentheses replaces every group and every call by the decimal text of its value;
// EvaluateTokens evaluates what is left, one precedence level after the other, from the left.
//
// Arithmetic wraps at 32 bits on purpose (it is done unsigned, so it is defined), and INT_MIN / -1
// wraps too instead of trapping: code is plain 32-bit integer arithmetic, whose steps may leave
// any status's range, and only "=" clamps. "ステータスの操作" saturates the same product at the
// status's range instead; that is the operation's own rule, not the language's.
//
// Groups nest by recursion, which a depth cap keeps far from the end of any thread's stack
// however many parentheses a line holds.
#include "rules/Evaluator.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/CheckedAccess.h"
#include "core/Log.h"
#include "core/MessageBox.h"
#include "core/Random.h"
#include "data/EdStage.h"
#include "objects/CharaBase.h"
#include "platform/win/WinFile.h"
#include "records/SaveData.h"
#include "rules/StatusOps.h"
#include "stage/PlayState.h"
#include "stage/Player.h"

namespace {

// Every working text in ReduceParentheses, Spliced and EvaluateTokens is cut to this many bytes,
// so a splice that lengthens a text past it loses the tail.
constexpr size_t kTextLimit = 5119;      // texts pass through 5,120-byte buffers
// Each ReduceParentheses frame counts once, whether it is a group, one argument of a call or the
// top level that EvaluateCode starts.
constexpr int32_t kDepthLimit = 200;     // nested groups and calls

// The lists end at an empty string, where FindName stops. A name found here is always run as rand:
// two arguments passed to RandomBetween.
const char* const kFunctions[] = {"rand", ""};
// The index is the operator number of a kind-4 token. "=" is 0 and falls to the default case of
// EvaluateTokens.
const char* const kOperators[] = {"=", "+", "-", "*", "/", "%", ""};
// Level 0 runs first. For "C1 = 2 + 3 * 4", 3 * 4 becomes 12, then 2 + 12 becomes 14, and only
// then is 14 written to C1.
const int32_t kOperatorLevel[] = {2, 1, 1, 0, 0, 0};
// The index is nPrefix in MakeToken: 0 my, 1 tg, 2 pl, 3 sys.
const char* const kPrefixes[] = {"my", "tg", "pl", "sys", ""};
// The index is the status number n of MakeStatusToken. v1..v8 are 0..7, and hp is 8.
const char* const kStatusNames[] = {"v1",  "v2",    "v3",   "v4",    "v5",  "v6",  "v7",   "v8",
                                    "hp",  "sp",    "mhp",  "msp",   "cid", "z",   "mark", "sight",
                                    "power", "imp", "def",  "impd",  "stop", "getsc", ""};
// The index is the number passed to FindSystemValue and AfterSystemValueWrite.
const char* const kSystemNames[] = {"time", "scrlx", "scrly", "score", "life", ""};

// Set by any error of the evaluation in progress on this thread.
thread_local int32_t EvalError = 0;
// DepthGuard raises and lowers it around each frame, and EvaluateCode resets it, so an early
// return leaves no residue.
thread_local int32_t EvalDepth = 0;

// An exact, case-sensitive match of the whole word; -1 when the name is absent.
int32_t FindName(const char* const* lpTable, const std::string& name)
{
    for (int32_t i = 0; lpTable[i][0] != '\0'; ++i)
        if (name == lpTable[i]) return i;
    return -1;
}

// Keeps the low 32 bits through unsigned conversions. 2147483647 + 1 = 2147483648 comes back as
// -2147483648.
int32_t Wrap32(int64_t n)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(n)));
}

// The leading decimal number of a text, with an optional sign; 0 without digits. Held within
// 32 bits whatever the number of digits.
int32_t LeadingNumber(const char* lpText)
{
    size_t i = 0;
    bool bNegative = false;
    // Only one leading sign is taken. "C12abc" arrives here as "12abc" and reads 12.
    if (lpText[i] == '-' || lpText[i] == '+') {
        bNegative = lpText[i] == '-';
        ++i;
    }
    int64_t n = 0;
    for (; lpText[i] >= '0' && lpText[i] <= '9'; ++i) {
        n = n * 10 + (lpText[i] - '0');
        // The cap lets "-2147483648" reach INT32_MIN exactly, while further digits stop growing n.
        if (n > 2147483648LL) n = 2147483648LL;
    }
    if (bNegative) n = -n;
    // The positive form of the cap clamps, so "99999999999" reads 2147483647.
    if (n > INT32_MAX) n = INT32_MAX;
    return static_cast<int32_t>(n);
}

std::string Limited(const std::string& str)
{
    return str.size() > kTextLimit ? str.substr(0, kTextLimit) : str;
}

// The width picks a signed 8-, 16- or 32-bit read. A token without storage keeps its own m_nValue.
int32_t ReadTarget(const EvalToken& t)
{
    if (t.m_lpTarget == nullptr) return t.m_nValue;
    switch (t.m_nWidth) {
    case 1: return *static_cast<int8_t*>(t.m_lpTarget);
    case 2: return *static_cast<int16_t*>(t.m_lpTarget);
    default: return *static_cast<int32_t*>(t.m_lpTarget);
    }
}

// Values reach here after "=" clamped them to the token's range, so they fit the width
// MakeStatusToken gave (z, 0..7, in one byte).
void WriteTarget(const EvalToken& t, int32_t n)
{
    switch (t.m_nWidth) {
    case 1: *static_cast<int8_t*>(t.m_lpTarget) = static_cast<int8_t>(n); break;
    case 2: *static_cast<int16_t*>(t.m_lpTarget) = static_cast<int16_t>(n); break;
    default: *static_cast<int32_t*>(t.m_lpTarget) = n; break;
    }
}

// The value is read when the token is made. In "(C1 = 5) + C1" the group is reduced before the
// outer text is tokenized, so the outer C1 reads 5.
void SetTarget(EvalToken& t, void* lpTarget, int32_t nWidth, int32_t nMin, int32_t nMax)
{
    t.m_lpTarget = lpTarget;
    t.m_nWidth = nWidth;
    t.m_nMin = nMin;
    t.m_nMax = nMax;
    t.m_nValue = ReadTarget(t);
}

// Status n of object o as a token.
void MakeStatusToken(EvalToken& t, cCharaBase& o, int32_t n)
{
    cEdChara& d = o.m_Def;
    t.m_nKind = 2;
    t.m_nNumber = n;
    t.m_lpObject = &o;
    if (n <= 7) {
        // v1 is m_vVar[1], not [0]. CheckedAt reports a vector too short.
        SetTarget(t, &CheckedAt(o.m_vVar, n + 1), 4, -999999, 999999);
        return;
    }
    switch (n) {
    // The HP range is bounded by the current max HP, read at token time.
    case 8: SetTarget(t, &o.m_nHP, 4, 0, d.m_nMaxHP); break;
    case 9: SetTarget(t, &o.m_nSP, 4, 0, d.m_nMaxSP); break;
    case 10: SetTarget(t, &d.m_nMaxHP, 4, 1, 999999); break;
    case 11: SetTarget(t, &d.m_nMaxSP, 4, 1, 999999); break;
    case 12: SetTarget(t, &d.m_nCid, 1, 0, 99); break;
    case 13: SetTarget(t, &d.m_nZ, 1, 0, 7); break;
    case 14: SetTarget(t, &d.m_nBadge, 2, 0, 119); break;
    case 15: SetTarget(t, &d.m_nSight, 1, 0, 40); break;
    case 16: SetTarget(t, &d.m_nPower, 4, -999999, 999999); break;
    case 17: SetTarget(t, &d.m_nImp, 1, -20, 20); break;
    case 18: SetTarget(t, &d.m_nDef, 4, 0, 999999); break;
    case 19: SetTarget(t, &d.m_nImpDef, 1, 0, 20); break;
    case 20: SetTarget(t, &d.m_nStop, 2, 0, 200); break;
    case 21: SetTarget(t, &d.m_nScore, 4, -999999, 999999); break;
    default:
        // MakeToken checks EvalError right after this call and drops the token.
        DebugErrorBoxF("ステータスの識別エラー（未定義？）");
        EvalError = 1;
        break;
    }
}

// False when FindSystemValue does not know n; MakeToken then reads the word as a number. A value
// without storage reads 0 and, having no target, ignores "=".
bool MakeSystemToken(EvalToken& t, int32_t n)
{
    t.m_nKind = 3;
    t.m_nNumber = n;
    cSystemValue value;
    if (!FindSystemValue(n, value)) return false;
    if (value.lpValue == nullptr) {
        t.m_nValue = 0;
        return true;
    }
    SetTarget(t, value.lpValue, 4, value.nMin, value.nMax);
    // An infinite value shows as 0, but keeps its target, so "=" still writes it.
    if (value.bInfinite) t.m_nValue = 0;
    return true;
}

// One finished token of the flat list; false when the evaluation fails.
bool MakeToken(const std::string& word, int32_t nPrefix, cCharaBase* lpObject, std::vector<EvalToken>& tokens)
{
    // The tests run in order: operator, C/S variable, status, system value, literal. Operators are
    // whole space-separated words only, so "2+3" is one word and reads 2.
    EvalToken t;
    const int32_t nOperator = FindName(kOperators, word);
    if (nOperator >= 0) {
        t.m_nKind = 4;
        t.m_nNumber = nOperator;
        tokens.push_back(t);
        return true;
    }
    cCharaBase* lpOwner = nullptr;
    switch (nPrefix) {
    // No prefix and "my." both mean the executing object.
    case -1:
    case 0: lpOwner = lpObject; break;
    case 1:
        // A target that is not there ends the evaluation without a box.
        lpOwner = lpObject != nullptr ? lpObject->m_lpTarget : nullptr;
        if (lpOwner == nullptr) {
            EvalError = 1;
            return false;
        }
        break;
    // "pl." is always player 1.
    case 2: lpOwner = &CheckedAt(Player, 0); break;
    case 3: lpOwner = nullptr; break;
    default:
        ErrorBoxF("オブジェクトの設定エラー!");
        EvalError = 1;
        return false;
    }

    // Any word beginning with C or S is a variable, whatever follows. The prefix only mattered
    // above, where "tg." without a target already failed.
    if (!word.empty() && (word[0] == 'C' || word[0] == 'S')) {
        std::vector<int32_t>* lpVars = nullptr;
        if (word[0] == 'C') {
            lpVars = &g_SaveData.CommonVars;
        } else if (cPlayState* lpState = PlayState()) {
            lpVars = &lpState->m_vStageVar;
        }
        if (lpVars == nullptr) {
            DebugErrorBoxF("変数の識別エラー（未定義？）");
            EvalError = 1;
            return false;
        }
        t.m_nKind = 1;
        // "C" with no digits addresses index 0.
        SetTarget(t, &CheckedAt(*lpVars, LeadingNumber(word.c_str() + 1)), 4, -999999, 999999);
        tokens.push_back(t);
        return true;
    }
    const int32_t nStatus = FindName(kStatusNames, word);
    if (nStatus >= 0) {
        // "sys." names no character: its statuses cannot be read or written.
        if (lpOwner == nullptr) {
            EvalError = 1;
            return false;
        }
        MakeStatusToken(t, *lpOwner, nStatus);
        if (EvalError != 0) return false;
        tokens.push_back(t);
        return true;
    }
    const int32_t nSystem = FindName(kSystemNames, word);
    // System names are found whatever the prefix, so "my.time" reads the same as "sys.time".
    if (nSystem >= 0 && MakeSystemToken(t, nSystem)) {
        tokens.push_back(t);
        return true;
    }
    // Anything else is a literal: "12abc" reads 12 and "abc" reads 0.
    t.m_nKind = 0;
    t.m_nValue = LeadingNumber(word.c_str());
    tokens.push_back(t);
    return true;
}

// The effects of "=" beyond the write itself.
void AfterAssignment(const EvalToken& left, cCharaBase* lpExecuting)
{
    if (left.m_nKind == 2 && left.m_lpObject != nullptr) {
        cCharaBase& o = *left.m_lpObject;
        switch (left.m_nNumber) {
        case 8:
            // Any write to hp, even one that leaves it unchanged, goes through NoteDeathOfOther
            // with the executing object.
            NoteDeathOfOther(o, lpExecuting);
            break;
        case 10: {
            // A new max pulls the current value into 1..max. "mhp = 50" with hp 80 leaves hp 50,
            // and an hp of 0 becomes 1.
            const int32_t nMax = o.m_Def.m_nMaxHP;
            if (o.m_nHP > nMax) o.m_nHP = nMax;
            if (o.m_nHP < 1) o.m_nHP = 1;
            break;
        }
        case 11: {
            const int32_t nMax = o.m_Def.m_nMaxSP;
            if (o.m_nSP > nMax) o.m_nSP = nMax;
            if (o.m_nSP < 1) o.m_nSP = 1;
            break;
        }
        case 15:
            // The sight is rebuilt only for objects whose m_nSide is 0.
            if (o.m_nSide == 0) RebuildSightOf(o);
            break;
        default: break;
        }
    } else if (left.m_nKind == 3) {
        AfterSystemValueWrite(left.m_nNumber);
    }
}

// Finds the ")" that closes the "(" at nOpen; npos when the text ends first.
size_t MatchingClose(const std::string& str, size_t nOpen)
{
    // The "(" at nOpen raises the depth to 1 first. In "(1+(2))" with nOpen 0 this returns 6.
    int32_t nDepth = 0;
    for (size_t i = nOpen; i < str.size(); ++i) {
        if (str[i] == '(') ++nDepth;
        if (str[i] == ')' && --nDepth == 0) return i;
    }
    return std::string::npos;
}

std::string Spliced(const std::string& str, size_t nFrom, size_t nTo, int32_t nValue)
{
    // Sixteen bytes hold "-2147483648" and its terminator.
    char szValue[16];
    std::snprintf(szValue, sizeof(szValue), "%d", nValue);
    return Limited(str.substr(0, nFrom) + szValue + str.substr(nTo));
}

}  // namespace

// Returns 1 on success and 0 on any error; the expression's value is dropped. Writes done before
// an error stay.
int32_t EvaluateCode(const std::string& strText, cCharaBase* lpObject)
{
    EvalError = 0;
    EvalDepth = 0;
    // HP and SP are taken before evaluation, so each gauge shows the net change of the whole line.
    // The difference goes through Wrap32 because it can pass 32 bits.
    const int32_t nHP = lpObject != nullptr ? lpObject->m_nHP : 0;
    const int32_t nSP = lpObject != nullptr ? lpObject->m_nSP : 0;
    std::string str = strText;
    TruncateAtNul(str);
    ReduceParentheses(str, lpObject);
    if (EvalError != 0) return 0;
    if (lpObject != nullptr) {
        if (lpObject->m_nHP != nHP) lpObject->ShowHPGauge(Wrap32(static_cast<int64_t>(lpObject->m_nHP) - nHP));
        if (lpObject->m_nSP != nSP) lpObject->ShowSPGauge(Wrap32(static_cast<int64_t>(lpObject->m_nSP) - nSP));
    }
    return 1;
}

// The text is taken by value and rewritten in place as groups and calls collapse to numbers.
int32_t ReduceParentheses(std::string strText, cCharaBase* lpObject)
{
    if (EvalDepth >= kDepthLimit) {
        WriteReportTrace("コードの括弧が深すぎます (%d)", EvalDepth);
        EvalError = 1;
        return 0;
    }
    struct DepthGuard {
        DepthGuard() { ++EvalDepth; }
        ~DepthGuard() { --EvalDepth; }
    } guard;

    std::string str = Limited(strText);
    size_t nPos = 0;
    size_t nWordStart = 0;
    while (nPos < str.size()) {
        const char ch = str[nPos];
        // A space starts a new word. Only a "(" at a word's start is a group.
        if (ch == ' ') {
            nWordStart = ++nPos;
            continue;
        }
        if (ch != '(') {
            ++nPos;
            continue;
        }
        // "2 * (3 + 4)" becomes "2 * 7". Scanning resumes at the word start, so the spliced number
        // is scanned again.
        if (nPos == nWordStart) {
            // A group: its value replaces it.
            const size_t nClose = MatchingClose(str, nPos);
            if (nClose == std::string::npos) {
                ErrorBoxF("\")\"が見つかりません！");
                EvalError = 1;
                return 0;
            }
            const int32_t nValue = ReduceParentheses(str.substr(nPos + 1, nClose - nPos - 1), lpObject);
            if (EvalError != 0) return 0;
            str = Spliced(str, nPos, nClose + 1, nValue);
            nPos = nWordStart;
            continue;
        }
        // A name before the "(": a call when, at one of the "(" met up to the first ")", the
        // name collected so far (without the "(") is a function.
        std::string name;
        size_t nCallOpen = std::string::npos;
        int32_t nFunction = -1;
        // The name excludes each "(". In "x(rand(1,2))" the name at the second "(" is "xrand", so
        // no call is found there.
        for (size_t k = nWordStart; k < str.size() && str[k] != ')'; ++k) {
            if (str[k] != '(') {
                name += str[k];
                continue;
            }
            nFunction = FindName(kFunctions, name);
            if (nFunction >= 0) {
                nCallOpen = k;
                break;
            }
        }
        // A "(" that is neither a group nor a call is stepped over and left in the text for
        // EvaluateTokens to read as a word.
        if (nFunction < 0) {
            ++nPos;
            continue;
        }
        // The arguments, split at the commas outside nested groups; empty ones are dropped.
        std::vector<std::string> vArgs;
        std::string arg;
        int32_t nDepth = 0;
        size_t nCallClose = std::string::npos;
        for (size_t k = nCallOpen + 1; k < str.size(); ++k) {
            const char c = str[k];
            if (c == ')' && nDepth == 0) {
                nCallClose = k;
                break;
            }
            if (c == '(') ++nDepth;
            if (c == ')') --nDepth;
            // "rand(1,,6)" yields the arguments "1" and "6", because the empty one is skipped.
            // Commas inside nested groups stay in their argument.
            if (c == ',' && nDepth == 0) {
                if (!arg.empty()) vArgs.push_back(arg);
                arg.clear();
                continue;
            }
            arg += c;
        }
        if (nCallClose == std::string::npos) {
            ErrorBoxF("関数 %s で\")\"が見つかりません！", ProjectFormOfText(name).c_str());
            EvalError = 1;
            return 0;
        }
        if (!arg.empty()) vArgs.push_back(arg);
        std::vector<int32_t> vValues;
        for (const std::string& a : vArgs) {
            vValues.push_back(ReduceParentheses(a, lpObject));
            if (EvalError != 0) return 0;
        }
        // Exactly two values are needed after empties are dropped.
        if (vValues.size() != 2) {
            ErrorBoxF("関数 %s の引数が不正です！", ProjectFormOfText(name).c_str());
            EvalError = 1;
            return 0;
        }
        const int32_t nValue = RandomBetween(vValues[0], vValues[1]);
        // "rand(1, 6) * 10" becomes, say, "4 * 10", with the name through ")" replaced.
        str = Spliced(str, nWordStart, nCallClose + 1, nValue);
        nPos = nWordStart;
    }
    return EvaluateTokens(str, lpObject);
}

// Splits at spaces, ends a prefix at ".", turns each word into a token, then folds the operators
// level by level. An empty text gives 0.
int32_t EvaluateTokens(const std::string& strText, cCharaBase* lpObject)
{
    const std::string str = Limited(strText);
    std::vector<EvalToken> tokens;
    int32_t nResult = 0;

    std::string word;
    int32_t nPrefix = -1;
    auto finish = [&]() {
        // "my." with nothing after still makes a token of the empty word, which reads 0.
        if (word.empty() && nPrefix < 0) return true;
        const bool bOk = MakeToken(word, nPrefix, lpObject, tokens);
        if (bOk && tokens.back().m_nKind != 4) nResult = tokens.back().m_nValue;
        word.clear();
        nPrefix = -1;
        return bOk;
    };
    for (size_t i = 0; i <= str.size(); ++i) {
        // A space past the end flushes the last word.
        const char ch = i < str.size() ? str[i] : ' ';
        if (ch == ' ') {
            if (!finish()) return 0;
            continue;
        }
        if (ch == '.') {
            // "1.5" fails here, since "1" is no prefix.
            nPrefix = FindName(kPrefixes, word);
            if (nPrefix < 0) {
                ErrorBoxF("オブジェクト \"%s.\" が認識できません！", ProjectFormOfText(word).c_str());
                EvalError = 1;
                return 0;
            }
            word.clear();
            continue;
        }
        word += ch;
    }

    for (int32_t nLevel = 0; nLevel <= 2; ++nLevel) {
        size_t i = 0;
        while (i < tokens.size()) {
            const EvalToken& op = tokens[i];
            if (op.m_nKind != 4 || op.m_nNumber < 0 || op.m_nNumber > 5) {
                if (op.m_nKind == 4) {
                    DebugErrorBoxF("演算子のエラー（未定義？）");
                    EvalError = 1;
                    return 0;
                }
                ++i;
                continue;
            }
            if (kOperatorLevel[op.m_nNumber] != nLevel) {
                ++i;
                continue;
            }
            const int32_t nOp = op.m_nNumber;
            // An operator at either end has no neighbour there: reported like a bad index.
            const EvalToken left = CheckedAt(tokens, static_cast<int32_t>(i) - 1);
            const EvalToken right = CheckedAt(tokens, static_cast<int32_t>(i) + 1);
            // The operands are taken in 64 bits so the sum and product are exact before wrapping.
            // INT_MIN / -1 gives 2147483648, which wraps back to INT_MIN.
            const int64_t a = left.m_nValue, b = right.m_nValue;
            int32_t nValue = 0;
            switch (nOp) {
            case 1: nValue = Wrap32(a + b); break;
            case 2: nValue = Wrap32(a - b); break;
            case 3: nValue = Wrap32(a * b); break;
            case 4:
            case 5:
                if (b == 0) {
                    ErrorBoxF("0除算が行われました！(%s)", ProjectFormOfText(str).c_str());
                    EvalError = 1;
                    return 0;
                }
                // Division truncates toward zero: -7 / 2 is -3 and -7 % 2 is -1.
                nValue = Wrap32(nOp == 4 ? a / b : a % b);
                break;
            default: {
                int64_t n = b;
                // "hp = 500" with max HP 300 writes 300. The clamped number is the result whether
                // or not a write happens.
                if (n < left.m_nMin) n = left.m_nMin;
                if (n > left.m_nMax) n = left.m_nMax;
                nValue = static_cast<int32_t>(n);
                // Only a variable, a status or a system value can be assigned to.
                if (left.m_nKind >= 1 && left.m_nKind <= 3 && left.m_lpTarget != nullptr) {
                    WriteTarget(left, nValue);
                    AfterAssignment(left, lpObject);
                }
                break;
            }
            }
            EvalToken result;
            result.m_nValue = nValue;
            nResult = nValue;
            // Left operand, operator and right operand become one result token, which holds only a
            // value.
            const size_t nFrom = i > 0 ? i - 1 : 0;
            const size_t nTo = i + 2 < tokens.size() ? i + 2 : tokens.size();
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(nFrom),
                         tokens.begin() + static_cast<std::ptrdiff_t>(nTo));
            tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(nFrom), result);
            // Restarting at 0 applies one level left to right: "8 / 2 * 2" gives 4 then 8, and "10
            // - 3 - 2" gives 5.
            i = 0;
        }
    }
    // The last operator's result, or the last operand's value when the text had no operator.
    return nResult;
}

int32_t TruncateAtNul(std::string& str)
{
    char szBuffer[kTextLimit + 1];
    // strncpy stops at the first NUL, so "C1 = 1" followed by a NUL and more bytes keeps only "C1
    // = 1". It also never copies more than the limit.
    std::strncpy(szBuffer, str.c_str(), kTextLimit);
    szBuffer[kTextLimit] = '\0';
    str = szBuffer;
    return static_cast<int32_t>(str.size());
}

std::string SafeSubstr(const std::string& str, int32_t nStart, int32_t nLength)
{
    // The arithmetic is 64-bit so start plus length cannot overflow. A negative start eats into
    // the length: start -2 and length 5 give characters 0..2.
    int64_t nFrom = nStart, nCount = nLength;
    if (nFrom < 0) {
        nCount += nFrom;
        nFrom = 0;
    }
    const int64_t nSize = static_cast<int64_t>(str.size());
    // A start past the end or a count of zero or less gives an empty text. A start equal to the
    // size also ends empty.
    if (nFrom > nSize || nCount <= 0) return std::string();
    if (nFrom + nCount > nSize) nCount = nSize - nFrom;
    return str.substr(static_cast<size_t>(nFrom), static_cast<size_t>(nCount));
}
