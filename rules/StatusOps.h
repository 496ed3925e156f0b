#pragma once
// Status conditions and the status operation, with the arithmetic they share.
#include <cstdint>

class cCharaBase;
class cEdCommand;
class cEdCondition;

// Defined in StatusOps.cpp.
int32_t CompareByOp(int32_t a, int32_t b, int32_t nOp);
int32_t CompareByOp8(int8_t a, int8_t b, int32_t nOp);
int32_t CompareByOp16(int16_t a, int16_t b, int32_t nOp);
// b percent of a, rounded half away from zero and held at the int32 limits.
int32_t PercentOf(int32_t a, int32_t b);
void ClampInPlace(int32_t& nValue, int32_t nMin, int32_t nMax);
// The seven operations (0 set, 1 add, 2 subtract, 3 multiply, 4 divide, 5 remainder, 6 percent)
// on a value of each width, which then keeps to min..max; an unknown operation only clamps.
void OperateValue32(int32_t& nValue, int32_t nOperand, int32_t nOp, int32_t nMin, int32_t nMax);
void OperateValue16(int16_t& nValue, int32_t nOperand, int32_t nOp, int32_t nMin, int32_t nMax);
void OperateValue8(int8_t& nValue, int32_t nOperand, int32_t nOp, int32_t nMin, int32_t nMax);
// HP after a change: a death of another object than the one running the command is left to the
// death rules of this sub-step.
void NoteDeathOfOther(cCharaBase& changed, cCharaBase* lpRunning);
// A hero's sight radius and the sight mask after its sight status changed.
void RebuildSightOf(cCharaBase& o);
// The game's system values by number, as conditions, status operations and expressions name them.
enum eSystemValue : int32_t {
    kSystemTimeLeft = 0,
    kSystemScrollSpeedX = 1,
    kSystemScrollSpeedY = 2,
    kSystemScore = 3,
    kSystemLives = 4,
};
// Where a system value lives and the range a write keeps it in.
struct cSystemValue {
    int32_t* lpValue = nullptr;   // null for the time left while no stage plays: it reads 0
    int32_t nMin = 0;
    int32_t nMax = 0;
    bool bInfinite = false;       // infinite lives: they read 0 and a write leaves them infinite
};
// false for a number that names no system value.
bool FindSystemValue(int32_t n, cSystemValue& value);
// A new auto-scroll speed takes effect on the scroll at once; other values need nothing more.
void AfterSystemValueWrite(int32_t n);
int32_t CheckStatusCondition(cEdCondition& condition, cCharaBase* lpObject);
// The worker of "ステータスの操作" (flow kind 22, item kind 7).
int32_t StatusOperation(cCharaBase* lpObject, cEdCommand* lpCmd);
