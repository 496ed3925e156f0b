// One firing of a shot or summon command laid out in a formation. The launcher fills the launch
// record and calls the record's formation; the formation works out each object's cell and
// velocity and spawns it. The launch record is shared by all clones of one firing: what one
// formation leaves in it (positions, a speed replaced by a leading aim) the next clone inherits.
//
// Geometry: L, T, R, B, W, H are the shooter's screen rectangle and cell; Sx, Sy the view and Vx,
// Vy the same truncated; w, h the cell of one object; X2 is X shifted right by one. The velocity of
// angle θ and speed s is (-cos θ s, -sin θ s): 0 degrees flies left, 90 up, 180 right, 270 down.
#include <cmath>
#include <cstdint>

#include "core/CheckedAccess.h"
#include "objects/PlayNumbers.h"
#include "core/Random.h"
#include "data/CommandTables.h"
#include "data/EdCommand.h"
#include "data/EdPalette.h"
#include "data/EdStage.h"
#include "data/PaletteInheritance.h"
#include "data/EdSystem.h"
#include "flows/FlowInstance.h"
#include "objects/CharaBase.h"
#include "objects/Motion.h"
#include "objects/MoveSolve.h"
#include "objects/ObjectLinks.h"
#include "objects/Shot.h"
#include "objects/ShotLaunch.h"
#include "stage/CharaList.h"
#include "stage/ItemList.h"
#include "stage/PlayState.h"
#include "stage/Player.h"

// Indexed by direction code; codes 0, 1, 4 and 5 map to 0, so they fly left. Example: code 9 gives
// 315, and the velocity is (-cos 315 s, -sin 315 s), about (-0.71 s, +0.71 s), which is down-left.
const int32_t DirAngle[12] = {0, 0, 0, 180, 0, 0, 90, 270, 45, 315, 135, 225};
// The same angles as doubles; DirAngleOf reads this copy so angle sums stay in floating point.
const double DirAngleD[12] = {0, 0, 0, 180, 0, 0, 90, 270, 45, 315, 135, 225};

namespace {

// The degree-to-radian factor, π/180, applied before every std::sin and std::cos.
constexpr double kDegree = 0.017453292519943278;

// A code outside 0..11 gives 0 instead of reading past the table, so the object flies left.
double DirAngleOf(int32_t nCode)
{
    return (nCode >= 0 && nCode < 12) ? DirAngleD[nCode] : 0.0;
}

// The shooter's values the formations read, taken once per formation call.
struct Frame {
    int32_t L, T, R, B, W, H;
    double Sx, Sy;
    int32_t Vx, Vy;
    // w and h come from the launch's cell size; n is the record's object count, and each formation
    // returns early when it is zero or negative.
    int32_t w, h, n;
    // U is formation value 0 in 16-pixel units and a is half of it. Example: value 2 gives U = 32
    // and a = 16.
    int32_t U, a;
    // s is the launch's current speed, which may already hold an earlier clone's step or a leading
    // aim; k scales each axis on diagonals.
    double s, k;
    int32_t d;
};

// Reads the stored rectangle fields without refreshing them, so the launchers call GetScreenRect
// before any formation runs.
Frame FrameOf(const cCharaBase& shooter, const cEdShot& record, const ShotLaunch& launch)
{
    Frame f{};
    f.L = shooter.m_nLeft;
    f.T = shooter.m_nTop;
    f.R = shooter.m_nRight;
    f.B = shooter.m_nBottom;
    f.W = shooter.m_nWidth;
    f.H = shooter.m_nHeight;
    f.Sx = ViewPosition(0);
    f.Sy = ViewPosition(1);
    // Vx and Vy truncate toward zero; edge placement uses these, while the centre and rotated
    // placements add the untruncated Sx and Sy before truncating.
    f.Vx = TruncToInt32(f.Sx);
    f.Vy = TruncToInt32(f.Sy);
    f.w = launch.m_nCellWidth;
    f.h = launch.m_nCellHeight;
    f.n = record.m_nCount;
    f.U = record.m_nFormationValue[0] * 16;
    f.a = record.m_nFormationValue[0] * 8;
    f.s = launch.m_dSpeed;
    f.k = DiagonalFactor;
    f.d = launch.m_nDirCode;
    return f;
}

// Uses launch.m_dSpeed as it stands, so a speed rewritten by AimAngle's leading aim is applied
// here. Example: 90 degrees at speed 2 gives (about 0, -2), which flies up.
void SetVelocityAngle(ShotLaunch& launch, double dAngle)
{
    const double t = dAngle * kDegree;
    launch.m_dVelX = -std::cos(t) * launch.m_dSpeed;
    launch.m_dVelY = -std::sin(t) * launch.m_dSpeed;
}

// Axis codes get the full speed on one axis, and diagonals get k·s on both. Any other code,
// including 0, 1, 4 and 5, leaves the velocity at zero.
void SetVelocityCode(ShotLaunch& launch, const Frame& f)
{
    const double s = f.s, ks = f.k * f.s;
    double vx = 0.0, vy = 0.0;
    switch (f.d) {
    case 2: vx = -s; break;
    case 3: vx = s; break;
    case 6: vy = -s; break;
    case 7: vy = s; break;
    case 8: vx = -ks; vy = -ks; break;
    case 9: vx = -ks; vy = ks; break;
    case 10: vx = ks; vy = -ks; break;
    case 11: vx = ks; vy = ks; break;
    default: break;
    }
    launch.m_dVelX = vx;
    launch.m_dVelY = vy;
}

// The top-left of a cell just outside the shooter in the launch direction.
void EdgePoint(const Frame& f, int32_t& x, int32_t& y)
{
    // Halves are taken by shifting, so odd sizes round down. Example: W = 33 gives W2 = 16.
    const int32_t W2 = f.W >> 1, H2 = f.H >> 1, w2 = f.w >> 1, h2 = f.h >> 1;
    const double k = f.k;
    // x8 and x10 are the left and right columns for diagonal launches, and y8 and y9 the rows
    // above and below. Each starts from the centred cell and moves by k times the distance to the
    // edge; the cases below pair them.
    const int32_t x8 = TruncToInt32(f.Vx + f.L + W2 - w2 + k * (1 - W2 - w2));
    const int32_t y8 = TruncToInt32(f.Vy + f.T + H2 - h2 - k * (H2 + h2));
    const int32_t x10 = TruncToInt32(f.Vx + f.L + W2 - w2 + k * (f.R - f.L - W2 + 1 + w2));
    const int32_t y9 = TruncToInt32(f.Vy + f.T + H2 - h2 + k * (f.B - f.T - H2 + 1 + h2));
    switch (f.d) {
    // Code 3 puts the cell just past the right edge. The default branch, used for code 2 and every
    // other code, ends the cell at L: with L = 100 and w = 16 it starts at x = 85.
    case 3: x = f.Vx + f.R + 1; y = f.Vy + f.T + H2 - h2; break;
    case 6: x = f.Vx + f.L + W2 - w2; y = f.Vy + f.T - f.h; break;
    case 7: x = f.Vx + f.L + W2 - w2; y = f.Vy + f.B + 1; break;
    case 8: x = x8; y = y8; break;
    case 9: x = x8; y = y9; break;
    case 10: x = x10; y = y8; break;
    case 11: x = x10; y = y9; break;
    default: x = f.Vx + f.L - f.w + 1; y = f.Vy + f.T + H2 - h2; break;
    }
}

// An explosion starts from the cell on the shooter's centre, moved by the launch's offset.
void StartAtCentre(const Frame& f, ShotLaunch& launch)
{
    // Example: L = 100, W = 32, Sx = 0, w = 16 gives 100 + 16 - 8 = 108 before the offset, so the
    // cell's centre sits on the shooter's centre.
    launch.m_nStartX = TruncToInt32(f.L + (f.W >> 1) + f.Sx - (f.w >> 1)) + launch.m_nOffsetX;
    launch.m_nStartY = TruncToInt32(f.T + (f.H >> 1) + f.Sy - (f.h >> 1)) + launch.m_nOffsetY;
}

// The cell beside the shooter turned about it by φ degrees: at 0 the cell just left of it.
void RotatedStart(const Frame& f, double dPhi, int32_t& x, int32_t& y)
{
    const int32_t W2 = f.W >> 1, H2 = f.H >> 1, w2 = f.w >> 1, h2 = f.h >> 1;
    // t and r are the horizontal and vertical diagonal reaches that EdgePoint uses for x10 and y9.
    // Turning by ψ mixes them so the cell circles the shooter's centre.
    const double t = f.k * (f.R - f.L - W2 + 1 + w2);
    const double r = f.k * (f.B - f.T - H2 + 1 + h2);
    // The 225-degree shift lines φ = 0 up with the leftward direction of the velocity convention.
    const double psi = (dPhi + 225) * kDegree;
    x = TruncToInt32(f.L + W2 + f.Sx + r * std::sin(psi) + t * std::cos(psi) - w2);
    y = TruncToInt32(f.T + H2 + f.Sy + t * std::sin(psi) - r * std::cos(psi) - h2);
}

// The aimed base angle from the centre of the cell at (x, y).
int32_t AimedFromCell(const Frame& f, int32_t x, int32_t y, cCharaBase* lpShooter, cEdShot* lpRecord,
                      ShotLaunch* lpLaunch)
{
    // The point handed over is the cell's centre, not its top-left. The result is AimAngle's
    // integer, so fractions of a degree are lost.
    return AimAngle(x + (f.w >> 1), y + (f.h >> 1), lpShooter, lpRecord, lpLaunch);
}

// The first angle of a rotated row: aimed from the shooter's centre, or the direction's.
double RowAngle(const Frame& f, const ShotLaunch& launch, cCharaBase* lpShooter, cEdShot* lpRecord,
                ShotLaunch* lpLaunch)
{
    // The aimed base uses the shooter's centre in view-shifted coordinates plus the launch offset.
    // AimAngle may also rewrite lpLaunch->m_dSpeed when it leads a target.
    const double base = lpRecord->m_bAim != 0
                            ? static_cast<double>(AimAngle(f.Vx + f.L + (f.W >> 1) + launch.m_nOffsetX,
                                                           f.Vy + f.T + (f.H >> 1) + launch.m_nOffsetY, lpShooter,
                                                           lpRecord, lpLaunch))
                            : DirAngleOf(f.d);
    // The launch angle is added in both cases, so a spread or row keeps its editor angle on top of
    // the aim.
    return base + launch.m_nAngle;
}

// A spread starts from the cell just outside the shooter, or, for an aimed or angled spread whose
// row turns, from that cell turned about the shooter; moved by the launch's offset.
void StartSpread(const Frame& f, cCharaBase* lpShooter, cEdShot* lpRecord, ShotLaunch* lpLaunch)
{
    int32_t x = 0, y = 0;
    // A row turns only when the record asks for it and there is something to turn by, an angle or
    // an aim; otherwise the plain edge point is used.
    if ((lpLaunch->m_nAngle != 0 || lpRecord->m_bAim != 0) && lpRecord->m_bRowRotate != 0)
        RotatedStart(f, RowAngle(f, *lpLaunch, lpShooter, lpRecord, lpLaunch), x, y);
    else
        EdgePoint(f, x, y);
    lpLaunch->m_nStartX = x + lpLaunch->m_nOffsetX;
    lpLaunch->m_nStartY = y + lpLaunch->m_nOffsetY;
}

void SpawnRow(ShotList* lpList, cCharaBase* lpShooter, cCommandInstance* lpInst, cEdShot* lpRecord,
              ShotLaunch* lpLaunch, int32_t n)
{
    // Object i goes to start + i·step. m_nX and m_nY are the fields SpawnFormationObject reads, so
    // they must be set before each spawn. n ≤ 0 spawns nothing.
    int32_t x = lpLaunch->m_nStartX, y = lpLaunch->m_nStartY;
    for (int32_t i = 0; i < n; ++i) {
        lpLaunch->m_nX = x;
        lpLaunch->m_nY = y;
        SpawnFormationObject(lpList, lpLaunch, lpShooter, lpInst, lpRecord);
        x += lpLaunch->m_nStepX;
        y += lpLaunch->m_nStepY;
    }
}

// The object a lightning or surround formation is laid around: 0 the shooter's target, 1 player
// 1's hero, 2 the shooter; any other choice names nobody.
cCharaBase* FormationTarget(cCharaBase* lpShooter, const cEdShot& record)
{
    // The shooter's m_lpTarget may be null. Both callers return without spawning when this
    // function yields null.
    switch (record.m_nTargetChoice) {
    case 0: return lpShooter->m_lpTarget;
    case 1: return PlayerOne();
    case 2: return lpShooter;
    default: return nullptr;
    }
}

// The direction code of the record's direction choice for this shooter.
int32_t LaunchDirectionCode(const cCharaBase& shooter, const cEdShot& record)
{
    // Facing right is m_nDir == 1. Modes 0 and 1 fly forward and backward, 2 and 3 fixed left and
    // right, and 4 and 5 turn facing into down or up.
    const bool bRight = shooter.m_nDir == 1;
    switch (record.m_nDirectionMode) {
    case 0: return bRight ? 3 : 2;
    case 1: return bRight ? 2 : 3;
    case 2: return 2;
    case 3: return 3;
    case 4: return bRight ? 7 : 6;
    case 5: return bRight ? 6 : 7;
    // Modes 6 to 11 are used directly as direction codes, so they never depend on facing.
    case 6: case 7: case 8: case 9: case 10: case 11: return record.m_nDirectionMode;
    case 12: {
        cPlayState* lpState = PlayState();
        // Without a play state or a current flow, the start choice falls back to 0.
        const int32_t nStart = (lpState != nullptr && lpState->m_lpCurFlow != nullptr) ? lpState->m_lpCurFlow->m_nStartDir : 0;
        return DirectionFromChoice(nStart, bRight ? 1 : 0);
    }
    // A choice no editor writes flies forward.
    default: return bRight ? 3 : 2;
    }
}

int32_t RandomSpread(int32_t nSpread)
{
    // A zero spread skips RandomBetween, so no random number is drawn for unspread shots.
    return nSpread != 0 ? RandomBetween(-nSpread, nSpread) : 0;
}

// Common preparation of the block, character and item summons: the launch record of one firing.
void SummonFormation(cCharaBase* lpShooter, cCommandInstance* lpInst, cEdShot* lpRecord, int32_t nCell)
{
    // Summons fire once, as clone 0, with speed 1.0 and no angle or range. m_nLife keeps its
    // default of 0 and the cell is square.
    ShotLaunch launch;
    launch.m_nCellWidth = nCell;
    launch.m_nCellHeight = nCell;
    launch.m_nDirCode = LaunchDirectionCode(*lpShooter, *lpRecord);
    launch.m_nClone = 0;
    launch.m_dSpeed = 1.0;
    launch.m_nAngle = 0;
    launch.m_nRange = 0;
    // Always refreshes the screen rectangle here, whereas LaunchShots does so only for side 1
    // shooters.
    lpShooter->GetScreenRect();
    launch.m_nOffsetX = TruncToInt32(lpRecord->StepValue1(0, lpShooter->m_nDir));
    launch.m_nOffsetY = TruncToInt32(lpRecord->StepValue2(0, lpShooter->m_nDir));
    const int32_t nFormation = lpRecord->m_nFormation;
    // Only table entries 0..5 hold a formation; higher entries hold movement functions with a null
    // formation pointer.
    if (nFormation < 0 || nFormation > 5) return;
    // The null list tells the formation it is laying out blocks, characters or items rather than
    // shots.
    ShotMotionTable[nFormation].lpFormation(nullptr, lpShooter, lpInst, lpRecord, &launch);
}

bool PaletteIndexValid(int32_t nIndex, size_t nSize)
{
    // Checking for a negative index before the cast keeps -1 from becoming a huge size_t that
    // would pass the bound.
    return nIndex >= 0 && static_cast<size_t>(nIndex) < nSize;
}

// The palette a summoning shot takes its definitions from: 0 the common one, any other the stage's.
template <class T>
const std::vector<T>& SummonPalette(const cEdShot& record)
{
    // The null pointer of type T only selects the PaletteVector overload for the element type. The
    // summon palette choice picks between common and stage.
    return *PaletteVector(record.m_nSummonPalette == 0 ? kPaletteCommon : kPaletteStage, static_cast<const T*>(nullptr));
}

// A fan of n objects from the launch's start, the i-th leaving at theta0 + i * dStep degrees.
void SpawnFan(ShotList* lpList, cCharaBase* lpShooter, cCommandInstance* lpInst, cEdShot* lpRecord,
              ShotLaunch* lpLaunch, int32_t n, double theta0, double dStep)
{
    for (int32_t i = 0; i < n; ++i) {
        // Every object in a fan starts on the same cell; only its velocity angle differs.
        lpLaunch->m_nX = lpLaunch->m_nStartX;
        lpLaunch->m_nY = lpLaunch->m_nStartY;
        SetVelocityAngle(*lpLaunch, theta0 + i * dStep);
        SpawnFormationObject(lpList, lpLaunch, lpShooter, lpInst, lpRecord);
    }
}

}  // namespace

// ------------------------------------------------------------------ launchers

void LaunchShots(ShotList* lpList, cCharaBase* lpShooter, cCommandInstance* lpInst, cEdShot* lpRecord)
{
    if (lpShooter == nullptr || lpRecord == nullptr) return;
    // A scale of 0 from an old file means the normal size; the record is mended once.
    if (lpRecord->m_nSize <= 0) lpRecord->m_nSize = 1;
    const int32_t nFormation = lpRecord->m_nFormation;
    // Checked before any state changes, so an out-of-range formation leaves the launch untouched
    // apart from the size mend.
    if (nFormation < 0 || nFormation > 5) return;

    ShotLaunch launch;
    // Shot cells are square, in 16-pixel units. Example: size 2 gives a 32×32 cell.
    launch.m_nCellWidth = lpRecord->m_nSize * 16;
    launch.m_nCellHeight = lpRecord->m_nSize * 16;
    launch.m_nDirCode = LaunchDirectionCode(*lpShooter, *lpRecord);
    if (lpShooter->m_nSide == 1) lpShooter->GetScreenRect();
    // The target's rectangle is refreshed too, because aiming reads the target's left, top, width
    // and height.
    if (lpShooter->m_lpTarget != nullptr && lpShooter->m_lpTarget->m_nSide == 1) lpShooter->m_lpTarget->GetScreenRect();

    // Mirroring applies only when the record asks for it and the shooter faces right. Example: 30
    // degrees becomes 330.
    const bool bMirror = lpRecord->m_bMirrorAngle != 0 && lpShooter->m_nDir == 1;
    launch.m_nAngle = bMirror ? 360 - lpRecord->m_nAngle : lpRecord->m_nAngle;
    launch.m_nAngle += RandomSpread(lpRecord->m_nSpread);
    // Speed is stored in tenths. Example: m_nSpeed 25 gives 2.5 pixels per frame.
    launch.m_dSpeed = lpRecord->m_nSpeed * 0.1;
    launch.m_nRange = lpRecord->m_nRange;
    launch.m_nLife = lpRecord->m_nLife;

    // Runs m_nClones + 1 passes, so a record with 0 clones still fires once.
    for (int32_t c = 0; c <= lpRecord->m_nClones; ++c) {
        launch.m_nClone = c;
        // Each clone's offset comes from the record's step values for its own index and the
        // shooter's facing.
        launch.m_nOffsetX = TruncToInt32(lpRecord->StepValue1(c, lpShooter->m_nDir));
        launch.m_nOffsetY = TruncToInt32(lpRecord->StepValue2(c, lpShooter->m_nDir));
        ShotMotionTable[nFormation].lpFormation(lpList, lpShooter, lpInst, lpRecord, &launch);
        // Speed, range and life accumulate on whatever the last clone left, including a speed
        // rewritten by a leading aim.
        launch.m_dSpeed += lpRecord->m_nSpeedStep * 0.1;
        // The angle is rebuilt from the base each pass rather than accumulated, so random spread
        // never piles up. Example: angle 10, step 5: clone 1 gets 15, or 345 when mirrored, plus
        // its own spread.
        const int32_t nSum = lpRecord->m_nAngle + lpRecord->m_nAngleStep * (c + 1);
        launch.m_nAngle = (bMirror ? 360 - nSum : nSum) + RandomSpread(lpRecord->m_nSpread);
        launch.m_nRange += lpRecord->m_nRangeStep;
        launch.m_nLife += lpRecord->m_nLifeStep;
    }
}

void LaunchBlocks(cCharaBase* lpShooter, cCommandInstance* lpInst, cEdShot* lpRecord)
{
    if (lpShooter == nullptr || lpRecord == nullptr) return;
    const std::vector<cEdBlock>& list = SummonPalette<cEdBlock>(*lpRecord);
    if (!PaletteIndexValid(lpRecord->m_nSummonIndex, list.size())) return;
    // Block mode 2 empties the toggled-block list before the new blocks are placed.
    if (lpRecord->m_nBlockMode == 2) {
        cPlayState* lpState = PlayState();
        if (lpState != nullptr) lpState->m_vToggledBlocks.clear();
    }
    // Block cells are always 32 pixels square.
    SummonFormation(lpShooter, lpInst, lpRecord, 32);
}

void LaunchCharas(cCharaBase* lpShooter, cCommandInstance* lpInst, cEdShot* lpRecord)
{
    if (lpShooter == nullptr || lpRecord == nullptr) return;
    const std::vector<cEdChara>& list = SummonPalette<cEdChara>(*lpRecord);
    if (!PaletteIndexValid(lpRecord->m_nSummonIndex, list.size())) return;
    const cEdChara& definition = list[static_cast<size_t>(lpRecord->m_nSummonIndex)];
    // Only definitions whose m_nController is 1 are summoned; any other value spawns nothing.
    if (definition.m_nController != 1) return;
    // The cell is 32 pixels times m_nGiant, so a value of 2 lays out 64-pixel cells.
    SummonFormation(lpShooter, lpInst, lpRecord, definition.m_nGiant * 32);
}

void LaunchItems(cCharaBase* lpShooter, cCommandInstance* lpInst, cEdShot* lpRecord)
{
    if (lpShooter == nullptr || lpRecord == nullptr) return;
    const std::vector<cEdItem>& list = SummonPalette<cEdItem>(*lpRecord);
    if (!PaletteIndexValid(lpRecord->m_nSummonIndex, list.size())) return;
    // Items use the same cell rule as characters: 32 pixels times the definition's m_nGiant.
    SummonFormation(lpShooter, lpInst, lpRecord, list[static_cast<size_t>(lpRecord->m_nSummonIndex)].m_nGiant * 32);
}

// ------------------------------------------------------------------ formations

void FormStraightA(ShotList* lpList, cCharaBase* lpShooter, cCommandInstance* lpInst, cEdShot* lpRecord,
                   ShotLaunch* lpLaunch)
{
    // Three cases: no angle and no aim lays the row by direction; an angle or aim without row
    // rotation keeps that layout but turns the velocity; row rotation turns the whole row around
    // the shooter.
    const Frame f = FrameOf(*lpShooter, *lpRecord, *lpLaunch);
    const int32_t n = f.n;
    if (n <= 0) return;
    const int32_t w2 = f.w >> 1, h2 = f.h >> 1;

    auto straightStart = [&]() {
        int32_t ex = 0, ey = 0;
        EdgePoint(f, ex, ey);
        int32_t x = ex, y = ey, sx = 0, sy = 0;
        switch (f.d) {
        case 2:
        case 3:
            // The row is centred on the edge point because a + h2 is half of U + h. Example: n =
            // 3, a = 16, h = 16 starts 48 above ey and steps 48, giving ey - 48, ey and ey + 48.
            y = ey - (n - 1) * (f.a + h2);
            sy = f.U + f.h;
            break;
        case 6:
        case 7:
            x = ex - (n - 1) * (f.a + w2);
            sx = f.U + f.w;
            break;
        default: {
            // For codes 8 and 11 the row runs from lower-left to upper-right, and for 9 and 10 the
            // other way, so the row stays across the diagonal flight.
            const int32_t sigma = (f.d == 8 || f.d == 11) ? 1 : -1;
            x = TruncToInt32(ex - f.k * (n - 1) * (f.a + w2));
            y = TruncToInt32(ey + sigma * f.k * (n - 1) * (f.a + h2));
            sx = f.U + f.w;
            sy = -sigma * (f.U + f.h);
            break;
        }
        }
        lpLaunch->m_nStartX = x + lpLaunch->m_nOffsetX;
        lpLaunch->m_nStartY = y + lpLaunch->m_nOffsetY;
        lpLaunch->m_nStepX = sx;
        lpLaunch->m_nStepY = sy;
        SetVelocityCode(*lpLaunch, f);
    };

    if (lpLaunch->m_nAngle == 0 && lpRecord->m_bAim == 0) {
        straightStart();
    } else if (lpRecord->m_bRowRotate == 0) {
        straightStart();
        // The aim is taken from the first cell of the row, and that one angle is given to every
        // object.
        const double g = lpRecord->m_bAim != 0
                             ? AimedFromCell(f, lpLaunch->m_nStartX, lpLaunch->m_nStartY, lpShooter, lpRecord, lpLaunch)
                             : DirAngleOf(f.d);
        SetVelocityAngle(*lpLaunch, g + lpLaunch->m_nAngle);
    } else {
        const double c1 = RowAngle(f, *lpLaunch, lpShooter, lpRecord, lpLaunch);
        int32_t x = 0, y = 0;
        RotatedStart(f, c1, x, y);
        const double g =
            lpRecord->m_bAim != 0
                ? AimAngle(x + lpLaunch->m_nOffsetX + w2, y + lpLaunch->m_nOffsetY + h2, lpShooter, lpRecord, lpLaunch) +
                      static_cast<double>(lpLaunch->m_nAngle)
                : c1;
        // The step (p, -q) is perpendicular to the flight (-cos g, -sin g). The quadrant test only
        // decides which end of the row comes first; the start moves back half the row so the row
        // stays centred.
        const double p = std::sin(g * kDegree), q = std::cos(g * kDegree);
        const double e = f.a, fU = f.U;
        int32_t sx = 0, sy = 0;
        if ((p >= 0.0) == (q >= 0.0)) {
            x = TruncToInt32(x - p * (e + w2) * (n - 1));
            sx = TruncToInt32(p * (fU + f.w));
            y = TruncToInt32(y + q * (e + h2) * (n - 1));
            sy = TruncToInt32(q * (-fU - f.h));
        } else {
            x = TruncToInt32(x + p * (e + w2) * (n - 1));
            sx = TruncToInt32(p * (-fU - f.w));
            y = TruncToInt32(y - q * (e + h2) * (n - 1));
            sy = TruncToInt32(q * (fU + f.h));
        }
        lpLaunch->m_nStartX = x + lpLaunch->m_nOffsetX;
        lpLaunch->m_nStartY = y + lpLaunch->m_nOffsetY;
        lpLaunch->m_nStepX = sx;
        lpLaunch->m_nStepY = sy;
        SetVelocityAngle(*lpLaunch, g);
    }
    SpawnRow(lpList, lpShooter, lpInst, lpRecord, lpLaunch, n);
}

void FormStraightB(ShotList* lpList, cCharaBase* lpShooter, cCommandInstance* lpInst, cEdShot* lpRecord,
                   ShotLaunch* lpLaunch)
{
    const Frame f = FrameOf(*lpShooter, *lpRecord, *lpLaunch);
    if (f.n <= 0) return;
    // Columns sit either just left of the shooter or just past its right edge; xLeft matches
    // EdgePoint's default x.
    const int32_t xLeft = f.Vx + f.L - f.w + 1, xRight = f.Vx + f.R + 1;
    int32_t x = xLeft;
    switch (f.d) {
    case 3:
    case 10:
    case 11: x = xRight; break;
    case 6:
    // Up and down launches use the side the shooter faces.
    case 7: x = lpShooter->m_nDir == 1 ? xRight : xLeft; break;
    default: break;
    }
    lpLaunch->m_nStartX = x + lpLaunch->m_nOffsetX;
    // The first object's cell is bottom-aligned with the shooter, and later objects stack upward.
    // Example: U = 32, h = 16 puts each next cell 48 pixels higher.
    lpLaunch->m_nStartY = f.Vy + f.B - f.h + 1 + lpLaunch->m_nOffsetY;
    lpLaunch->m_nStepX = 0;
    lpLaunch->m_nStepY = -(f.U + f.h);
    SetVelocityCode(*lpLaunch, f);
    // The code velocity above is replaced only when there is an angle or an aim; the aim is taken
    // from the bottom cell.
    if (lpLaunch->m_nAngle != 0 || lpRecord->m_bAim != 0) {
        const double g = lpRecord->m_bAim != 0
                             ? AimedFromCell(f, lpLaunch->m_nStartX, lpLaunch->m_nStartY, lpShooter, lpRecord, lpLaunch)
                             : DirAngleOf(f.d);
        SetVelocityAngle(*lpLaunch, g + lpLaunch->m_nAngle);
    }
    SpawnRow(lpList, lpShooter, lpInst, lpRecord, lpLaunch, f.n);
}

void FormSpread(ShotList* lpList, cCharaBase* lpShooter, cCommandInstance* lpInst, cEdShot* lpRecord,
                ShotLaunch* lpLaunch)
{
    const Frame f = FrameOf(*lpShooter, *lpRecord, *lpLaunch);
    const int32_t n = f.n;
    if (n <= 0) return;
    StartSpread(f, lpShooter, lpRecord, lpLaunch);
    const double beta = lpRecord->m_bAim != 0
                            ? AimedFromCell(f, lpLaunch->m_nStartX, lpLaunch->m_nStartY, lpShooter, lpRecord, lpLaunch)
                            : DirAngleOf(f.d);
    // Formation value 0 is the gap in degrees between neighbouring objects.
    const double fa = lpRecord->m_nFormationValue[0];
    // half centres the fan on the aim. Example: fa = 10, n = 3 gives half = 1 and angles -10, 0,
    // 10; n = 4 gives 1.5 and -15, -5, 5, 15.
    const double half = (n & 1) != 0 ? static_cast<double>(n >> 1) : (n >> 1) - 0.5;
    const double theta0 = beta + lpLaunch->m_nAngle - fa * half;
    SpawnFan(lpList, lpShooter, lpInst, lpRecord, lpLaunch, n, theta0, fa);
}

void FormLightning(ShotList* lpList, cCharaBase* lpShooter, cCommandInstance* lpInst, cEdShot* lpRecord,
                   ShotLaunch* lpLaunch)
{
    const cCharaBase* lpTarget = FormationTarget(lpShooter, *lpRecord);
    if (lpTarget == nullptr) return;
    const Frame f = FrameOf(*lpShooter, *lpRecord, *lpLaunch);
    const int32_t n = f.n;
    // Formation value 1 is the number of parallel columns; a count or column number of zero or
    // less spawns nothing.
    const int32_t nc = lpRecord->m_nFormationValue[1];
    if (n <= 0 || nc <= 0) return;
    const int32_t Dc = lpRecord->m_nFormationValue[2] * 16;
    // fo centres the columns. Example: value 2 = 1, nc = 3 gives Dc = 16 and fo = 16, so columns
    // at -16, 0 and 16; nc = 2 gives fo = 8, so columns at -8 and 8.
    const int32_t e = ((nc - 1) >> 1) * Dc;
    const int32_t fo = (nc & 1) != 0 ? e : e + lpRecord->m_nFormationValue[2] * 8;
    // The gap between objects along a line is U unless the system's LightningSpacing setting is
    // nonzero, in which case cells touch.
    const int32_t g = g_System.LightningSpacing() != 0 ? 0 : f.U;
    const int32_t Lt = lpTarget->m_nLeft, Tt = lpTarget->m_nTop;
    const int32_t Wt2 = lpTarget->m_nWidth >> 1, Ht2 = lpTarget->m_nHeight >> 1;
    const int32_t w2 = f.w >> 1, h2 = f.h >> 1;
    const double k = f.k;
    int32_t x = 0, y = 0, sx = 0, sy = 0;
    // The line starts at the view's edge, level with the target's centre on its row or column, and
    // steps toward and across it by one cell plus the gap.
    switch (f.d) {
    case 2:
        x = TruncToInt32(f.Sx + 640 - f.w);
        y = f.Vy + Tt + Ht2 - h2;
        sx = -(f.w + g);
        break;
    case 3:
        x = f.Vx;
        y = f.Vy + Tt + Ht2 - h2;
        sx = f.w + g;
        break;
    case 6:
        x = f.Vx + Lt + Wt2 - w2;
        y = TruncToInt32(f.Sy + 480 - f.h);
        sy = -(f.h + g);
        break;
    case 7:
        x = f.Vx + Lt + Wt2 - w2;
        y = f.Vy;
        sy = f.h + g;
        break;
    case 8: {
        const int32_t P = 640 - Lt - Wt2, Q = 480 - Ht2 - Tt;
        // For diagonals, P and Q compare the two ways out from the target's centre, and the start
        // goes on whichever edge is met first so that it lies on the target's diagonal.
        if (P < Q) {
            x = TruncToInt32(f.Sx + 640 - f.w);
            y = TruncToInt32(f.Sy + Tt + Ht2 + P - f.h);
        } else {
            x = TruncToInt32(f.Sx + Lt + Wt2 + Q - f.w);
            y = TruncToInt32(f.Sy + 480 - f.h);
        }
        sx = TruncToInt32(k * -(f.w + g));
        sy = TruncToInt32(k * -(f.h + g));
        break;
    }
    case 9: {
        const int32_t P = 640 - Lt - Wt2, Q = Ht2 + Tt;
        if (P < Q) {
            x = TruncToInt32(f.Sx + 640 - f.w);
            y = TruncToInt32(f.Sy + Tt + Ht2 - P);
        } else {
            x = TruncToInt32(f.Sx + Lt + Wt2 + Q - f.w);
            y = TruncToInt32(f.Sy);
        }
        sx = TruncToInt32(k * -(f.w + g));
        sy = TruncToInt32(k * (f.h + g));
        break;
    }
    case 10: {
        const int32_t P = Lt + Wt2, Q = 480 - Ht2 - Tt;
        if (P < Q) {
            x = TruncToInt32(f.Sx);
            y = TruncToInt32(f.Sy + Tt + Ht2 + P - f.h);
        } else {
            x = TruncToInt32(f.Sx + P - Q);
            y = TruncToInt32(f.Sy + 480 - f.h);
        }
        sx = TruncToInt32(k * (f.w + g));
        sy = TruncToInt32(k * -(f.h + g));
        break;
    }
    case 11: {
        const int32_t P = Lt + Wt2, Q = Ht2 + Tt;
        if (P < Q) {
            x = TruncToInt32(f.Sx);
            y = TruncToInt32(f.Sy + Tt + Ht2 - P);
        } else {
            x = TruncToInt32(f.Sx + P - Q);
            y = TruncToInt32(f.Sy);
        }
        sx = TruncToInt32(k * (f.w + g));
        sy = TruncToInt32(k * (f.h + g));
        break;
    }
    // Codes not handled above, including 0, 1, 4 and 5, spawn nothing.
    default: return;
    }
    SetVelocityCode(*lpLaunch, f);
    int32_t cx = 0, cy = 0;
    // Columns step perpendicular to the line: vertically for left and right, horizontally for up
    // and down, and across the diagonal otherwise.
    if (nc >= 2) {
        switch (f.d) {
        case 2:
        case 3:
            cy = Dc;
            y -= fo;
            break;
        case 6:
        case 7:
            cx = Dc;
            x -= fo;
            break;
        case 8:
        case 11:
            cx = TruncToInt32(k * Dc);
            cy = TruncToInt32(-k * Dc);
            x -= TruncToInt32(k * fo);
            y += TruncToInt32(k * fo);
            break;
        default:
            cx = TruncToInt32(k * Dc);
            cy = TruncToInt32(k * Dc);
            x -= TruncToInt32(k * fo);
            y -= TruncToInt32(k * fo);
            break;
        }
    }
    x += lpLaunch->m_nOffsetX;
    y += lpLaunch->m_nOffsetY;
    lpLaunch->m_nStartX = x;
    lpLaunch->m_nStartY = y;
    lpLaunch->m_nStepX = sx;
    lpLaunch->m_nStepY = sy;
    lpLaunch->m_nColStepX = cx;
    lpLaunch->m_nColStepY = cy;
    // Only the launch angle turns the flight here; the record's aim flag is not read by this
    // formation.
    if (lpLaunch->m_nAngle != 0) SetVelocityAngle(*lpLaunch, lpLaunch->m_nAngle + DirAngleOf(f.d));
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < nc; ++j) {
            // Positions are computed from i and j directly, so n·nc objects are placed on a grid.
            lpLaunch->m_nX = x + i * sx + j * cx;
            lpLaunch->m_nY = y + i * sy + j * cy;
            SpawnFormationObject(lpList, lpLaunch, lpShooter, lpInst, lpRecord);
        }
    }
}

void FormExplosion(ShotList* lpList, cCharaBase* lpShooter, cCommandInstance* lpInst, cEdShot* lpRecord,
                   ShotLaunch* lpLaunch)
{
    const Frame f = FrameOf(*lpShooter, *lpRecord, *lpLaunch);
    const int32_t n = f.n;
    if (n <= 0) return;
    StartAtCentre(f, *lpLaunch);
    // The objects are spread evenly over a full turn. Example: n = 4, code 2, angle 0 gives 0, 90,
    // 180 and 270.
    SpawnFan(lpList, lpShooter, lpInst, lpRecord, lpLaunch, n, DirAngleOf(f.d) + lpLaunch->m_nAngle, 360.0 / n);
}

void FormSurround(ShotList* lpList, cCharaBase* lpShooter, cCommandInstance* lpInst, cEdShot* lpRecord,
                  ShotLaunch* lpLaunch)
{
    const cCharaBase* lpTarget = FormationTarget(lpShooter, *lpRecord);
    if (lpTarget == nullptr) return;
    const Frame f = FrameOf(*lpShooter, *lpRecord, *lpLaunch);
    const int32_t n = f.n;
    if (n <= 0) return;
    // cx and cy centre the cell on the target's centre, shifted by the view and the launch offset.
    const int32_t cx = TruncToInt32(lpTarget->m_nLeft + (lpTarget->m_nWidth >> 1) + f.Sx - (f.w >> 1) +
                                    lpLaunch->m_nOffsetX);
    const int32_t cy = TruncToInt32(lpTarget->m_nTop + (lpTarget->m_nHeight >> 1) + f.Sy - (f.h >> 1) +
                                    lpLaunch->m_nOffsetY);
    // The radius is formation value 0 in 16-pixel units.
    const double rho = lpRecord->m_nFormationValue[0] * 16;
    double theta = DirAngleOf(f.d) + lpLaunch->m_nAngle;
    for (int32_t i = 0; i < n; ++i) {
        // An object at θ sits at +ρ(cos θ, sin θ) and flies along -(cos θ, sin θ), so each flies
        // toward the centre. Adding 0.5 before truncating rounds positive values.
        lpLaunch->m_nX = TruncToInt32(rho * std::cos(theta * kDegree) + 0.5) + cx;
        lpLaunch->m_nY = TruncToInt32(rho * std::sin(theta * kDegree) + 0.5) + cy;
        SetVelocityAngle(*lpLaunch, theta);
        SpawnFormationObject(lpList, lpLaunch, lpShooter, lpInst, lpRecord);
        // θ accumulates in floating point, so the n objects end one full turn from the first.
        theta += 360.0 / n;
    }
}

// ------------------------------------------------------------------ one object

void SpawnFormationObject(ShotList* lpList, ShotLaunch* lpLaunch, cCharaBase* lpShooter, cCommandInstance* lpInst,
                          cEdShot* lpRecord)
{
    cPlayState* lpState = PlayState();
    // The command kind decides what is spawned: 11 shots, 13 blocks, 14 characters and 15 items;
    // any other kind spawns nothing.
    if (lpState == nullptr || lpInst == nullptr || lpInst->m_lpCmd == nullptr) return;
    const double x = lpLaunch->m_nX, y = lpLaunch->m_nY;
    switch (lpInst->m_lpCmd->m_nKind) {
    case 11: {
        cShot shot;
        shot.Init(lpState->m_nNextSummonId, lpShooter, 11, *lpRecord, *lpLaunch);
        // A null list means the play state's own shot list. Links are set on the stored shot that
        // AddShotToStage returns, not on the local copy.
        cShot* lpStored = AddShotToStage(lpList != nullptr ? *lpList : lpState->m_ShotList, shot);
        // The summon id is taken by the new shot and then advanced, so each spawned shot gets its
        // own id.
        lpState->m_nNextSummonId += 1;
        // The copy points at the target but is not yet in its list: only aiming and homing at the
        // target keep the link, entered on the stored shot.
        const int8_t nKind = lpStored->m_Rec.m_nMoveKind;
        if ((nKind == 3 || nKind == 6) && lpStored->m_lpTargetChara != nullptr)
            lpStored->RegisterLinks();
        else
            lpStored->m_lpTargetChara = nullptr;
        break;
    }
    case 13: {
        const std::vector<cEdBlock>& list = SummonPalette<cEdBlock>(*lpRecord);
        lpState->PlaceBlockAt(x, y, *lpRecord, CheckedAt(list, lpRecord->m_nSummonIndex));
        break;
    }
    case 14: {
        const std::vector<cEdChara>& list = SummonPalette<cEdChara>(*lpRecord);
        const cEdChara& definition = CheckedAt(list, lpRecord->m_nSummonIndex);
        int32_t nFacing = lpShooter->m_nDir;
        // m_bReverseFacing flips bit 0 of the shooter's facing.
        if (lpRecord->m_bReverseFacing != 0) nFacing ^= 1;
        int8_t nFaction = definition.m_nHitGroup;
        // Faction choice 0 keeps the definition's hit group, 1 takes the shooter's, and 2 takes
        // the record's side.
        if (lpRecord->m_nFactionChoice == 1) nFaction = lpShooter->m_Def.m_nHitGroup;
        else if (lpRecord->m_nFactionChoice == 2) nFaction = lpRecord->m_nSide;
        lpState->SummonCharacter(CharaList, x, y, nFaction, static_cast<int8_t>(nFacing), *lpRecord, definition,
                                 &lpState->m_nNextCharaId);
        break;
    }
    case 15: {
        const std::vector<cEdItem>& list = SummonPalette<cEdItem>(*lpRecord);
        lpState->SummonItemObject(ItemList, x, y, *lpRecord, CheckedAt(list, lpRecord->m_nSummonIndex),
                                  &lpState->m_nNextItemId);
        break;
    }
    default: break;
    }
}

// ------------------------------------------------------------------ aiming

int32_t AimAngle(int32_t x, int32_t y, cCharaBase* lpShooter, cEdShot* lpRecord, ShotLaunch* lpLaunch)
{
    const cCharaBase* lpTarget = lpShooter->m_lpTarget;
    // Without a target the shot flies the way the shooter faces: 180 (right) when m_nDir is 1,
    // otherwise 0 (left).
    if (lpTarget == nullptr) return lpShooter->m_nDir == 1 ? 180 : 0;
    cPlayState* lpState = PlayState();
    const double Sx = ViewPosition(0);
    const double Sy = ViewPosition(1);
    const int32_t Vx = TruncToInt32(Sx), Vy = TruncToInt32(Sy);
    auto scrolls = [](const cScrollAxis& axis) { return axis.m_dSpeed != 0.0 && axis.m_bEdge == 0; };
    const bool bScrolling = lpState != nullptr && (scrolls(lpState->m_ScrollX) || scrolls(lpState->m_ScrollY));
    const int32_t gx = lpTarget->m_nLeft + (lpTarget->m_nWidth >> 1);
    const int32_t gy = lpTarget->m_nTop + (lpTarget->m_nHeight >> 1);
    // A plain aim is used unless the view scrolls, the shot is not screen-fixed and the target is
    // screen-fixed.
    if (!bScrolling || lpRecord->m_bScreenFixed != 0 || lpTarget->m_bScreenFixed == 0) {
        const double dx = static_cast<double>(Vx) + (lpTarget->m_nWidth >> 1) + lpTarget->m_nLeft - x;
        const double dy = static_cast<double>(Vy) + (lpTarget->m_nHeight >> 1) + lpTarget->m_nTop - y;
        // 180 is added because velocities are negated, and 0.5 rounds. Example: a target straight
        // right gives atan2 = 0, so 180, which flies right; a target straight above gives -90, so
        // 90, which flies up.
        return TruncToInt32(std::atan2(dy, dx) * 57.29577951308232 + 180 + 0.5);
    }
    // A stage shot aimed at a screen-fixed target while the view scrolls: lead the target.
    cShot shot;
    // A throwaway shot with id 0 is built only to read m_nFormationIndex for this launch.
    shot.Init(0, lpShooter, 11, *lpRecord, *lpLaunch);
    const double b = SubSteps();
    // The per-sub-step speed: the record speed plus its step times the formation index, in tenths,
    // divided by the sub-step count.
    const double u = (lpRecord->m_nSpeed + lpRecord->m_nSpeedStep * shot.m_nFormationIndex) * 0.1 / b;
    double vx = 0.0, vy = 0.0;
    int32_t nRequest = 0;
    AimVelocity(vx, vy, nRequest, lpTarget, x - Vx, y - Vy, gx, gy, u, 0, 1, 0);
    // The leading speed is written back into the launch, so this formation's velocity and every
    // later clone use it.
    lpLaunch->m_dSpeed = std::sqrt(vx * vx + vy * vy) * b;
    return TruncToInt32(std::atan2(vy, vx) * 57.29577951308232 + 180);
}

// ------------------------------------------------------------------ the table

namespace {

// The kind is fixed at compile time, so each movement entry is a plain function pointer that
// matches ShotMove.
template <int32_t Kind>
void MotionEntry(cShot& shot)
{
    ShotMotionKind(shot, Kind);
}

}  // namespace

// The launchers index this table only after checking 0..5, so the null formation pointers in
// entries 6..15 are never called from them.
const ShotMotion ShotMotionTable[16] = {
    {FormStraightA, nullptr},  {FormStraightB, nullptr},  {FormSpread, nullptr},     {FormLightning, nullptr},
    {FormExplosion, nullptr},  {FormSurround, nullptr},   {nullptr, nullptr},        {nullptr, MotionEntry<1>},
    {nullptr, MotionEntry<2>}, {nullptr, MotionEntry<3>}, {nullptr, MotionEntry<4>}, {nullptr, MotionEntry<5>},
    {nullptr, MotionEntry<6>}, {nullptr, MotionEntry<7>}, {nullptr, MotionEntry<8>}, {nullptr, MotionEntry<9>},
};
