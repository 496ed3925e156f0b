// The play state's life, its per-faction lists and the hash of what a replay must bring back.
#include "stage/PlayState.h"

#include <cstring>
#include <type_traits>

#include "core/CheckedAccess.h"
#include "core/Random.h"
#include "objects/CharaBase.h"
#include "objects/ObjectLinks.h"
#include "records/SaveData.h"
#include "stage/CharaList.h"
#include "stage/ItemList.h"
#include "stage/Player.h"

std::atomic<cPlayState*> lpPlayState{nullptr};

cPlayState::cPlayState()
    : m_vFactionCharas(kFactionCount), m_vFactionShots(kFactionCount),
      m_vStageVar(kStageVarCount, 0), m_vFlowSwitch(kFlowSwitchCount, 0)
{
}

cPlayState::~cPlayState()
{
    // The shots die with this state while characters still name them as incoming shots; the
    // stage's objects are torn down with it so that no pointer into it survives.
    if (lpPlayState.load() == this) {
        ClearStageObjects(*this);
        lpPlayState = nullptr;
    }
}

namespace {

// A faction outside the lists is a damaged record: reported like a bad vector index, and list 0
// is used (made when there is none, so that the caller always gets a list).
template <class T>
cLinkList<T>& FactionList(std::vector<cLinkList<T>>& vLists, int32_t nFaction)
{
    if (nFaction >= 0 && static_cast<size_t>(nFaction) < vLists.size())
        return vLists[static_cast<size_t>(nFaction)];
    ReportBadIndex("err V[%d] ( %d , %d )", nFaction, static_cast<int32_t>(vLists.size()), 12);
    if (vLists.empty()) vLists.resize(1);
    return vLists[0];
}

}  // namespace

cLinkList<cCharaBase>& FactionCharas(cPlayState& state, int32_t nFaction)
{
    return FactionList(state.m_vFactionCharas, nFaction);
}

cLinkList<cShot>& FactionShots(cPlayState& state, int32_t nFaction)
{
    return FactionList(state.m_vFactionShots, nFaction);
}

namespace {

// FNV-1a over the bytes of each value, doubles by their bits: the same play gives the same hash
// on every machine.
class cPlayHash {
public:
    template <class T>
    void Add(const T& value)
    {
        static_assert(std::is_arithmetic_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) m_nHash = (m_nHash ^ b) * 0x100000001B3ull;
    }
    template <class T>
    void AddAll(const std::vector<T>& values)
    {
        Add(values.size());
        for (const T& v : values) Add(v);
    }
    void AddObject(const cGameObject& o)
    {
        Add(o.m_nKey);
        Add(o.m_dX);
        Add(o.m_dY);
        Add(o.m_dSpeedX);
        Add(o.m_dSpeedY);
        Add(o.m_nDir);
        Add(o.m_nLifeTime);
        Add(o.m_Anime.m_nPattern);
        Add(o.m_Anime.m_nStep);
        Add(o.m_Anime.m_nTick);
        Add(o.m_bAppeared);
    }
    void AddChara(const cCharaBase& c)
    {
        AddObject(c);
        Add(c.m_nHP);
        Add(c.m_nSP);
        Add(c.m_bDefeated);
        Add(c.m_bActive);
        AddAll(c.m_vVar);
    }
    uint64_t Value() const { return m_nHash; }

private:
    uint64_t m_nHash = 0xCBF29CE484222325ull;
};

}  // namespace

uint64_t PlayStateHash(cPlayState& state, bool bRandom)
{
    cPlayHash h;
    h.Add(Player.size());
    for (const cHero& hero : Player) h.AddChara(hero);
    h.Add(CharaList.Count());
    for (const cChara& chara : CharaList) h.AddChara(chara);
    h.Add(ItemList.Count());
    for (const cItem& item : ItemList) {
        h.AddObject(item);
        h.Add(item.m_bCarried);
    }
    h.Add(state.m_ShotList.Count());
    for (const cShot& shot : state.m_ShotList) {
        h.AddObject(shot);
        h.Add(shot.m_nLifeLeft);
        h.Add(shot.m_nRangeLeft);
    }
    h.Add(g_SaveData.nScore);
    h.Add(g_SaveData.nLives);
    h.Add(state.m_nTimeLeft);
    h.Add(state.m_nPlayFrames);
    h.Add(state.m_nPlayTime);
    h.Add(state.m_nFrameCount);
    h.Add(state.m_nSubStepTotal);
    h.Add(state.m_nResult);
    h.Add(state.m_ScrollX.m_dPosition);
    h.Add(state.m_ScrollY.m_dPosition);
    h.AddAll(state.m_vStageVar);
    h.AddAll(state.m_vFlowSwitch);
    h.AddAll(state.m_vGroupSwitch);
    if (bRandom) h.Add(GameRandState());
    return h.Value();
}
