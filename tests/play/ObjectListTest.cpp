// The stage's object lists: walks in insertion order that survive removals made while they run.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <thread>
#include <vector>

#include "objects/ObjectList.h"

namespace {

struct Thing {
    int32_t m_nKey = 0;
    int32_t m_bGone = 0;
};

// The keys a walk visits in order, visit being called at each.
template <class Visit>
std::vector<int32_t> WalkKeys(cStageList<Thing>& list, Visit&& visit)
{
    std::vector<int32_t> seen;
    for (Thing& t : list) {
        seen.push_back(t.m_nKey);
        visit(t);
    }
    return seen;
}

std::vector<int32_t> Keys(cStageList<Thing>& list)
{
    return WalkKeys(list, [](Thing&) {});
}

cStageList<Thing>& Fill(cStageList<Thing>& list, int32_t n)
{
    for (int32_t i = 1; i <= n; ++i) list.Append(Thing{i, 0});
    return list;
}

TEST(ObjectListTest, AWalkSurvivesTheRemovalOfTheEntryItStandsOnAndOfTheNext)
{
    cStageList<Thing> list;
    Fill(list, 5);
    std::vector<int32_t> seen;
    for (auto it = list.begin(); it != list.end();) {
        seen.push_back(it->m_nKey);
        if (it->m_nKey == 2) {
            // A rule run for entry 2 removes entry 3, then entry 2 itself leaves.
            for (Thing& t : list)
                if (t.m_nKey == 3) list.Remove(t);
            it = list.Remove(it);
            continue;
        }
        ++it;
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 4, 5}));
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{1, 4, 5}));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.StoredCount(), 5u);   // freed only by the sweep
    list.Sweep();
    EXPECT_EQ(list.StoredCount(), 3u);
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{1, 4, 5}));
}

TEST(ObjectListTest, EntriesAppendedDuringAWalkAreVisitedInOrder)
{
    cStageList<Thing> list;
    Fill(list, 2);
    EXPECT_EQ(WalkKeys(list, [&](Thing& t) {
                  if (t.m_nKey == 1) list.Append(Thing{10, 0});
              }),
              (std::vector<int32_t>{1, 2, 10}));

    // Enough appends to move the list's index of its elements, and a removal ahead of the walk.
    cStageList<Thing> many;
    Fill(many, 3);
    std::vector<int32_t> expected{1, 2, 3};
    for (int32_t i = 100; i < 1100; ++i)
        if (i != 697) expected.push_back(i);   // the 601st entry, removed at entry 500
    EXPECT_EQ(WalkKeys(many, [&](Thing& t) {
                  if (t.m_nKey == 2)
                      for (int32_t i = 100; i < 1100; ++i) many.Append(Thing{i, 0});
                  if (t.m_nKey == 500) many.Remove(*std::next(many.begin(), 600));
              }),
              expected);
}

TEST(ObjectListTest, StoredAddressesHoldUntilTheirOwnSweep)
{
    cStageList<Thing> list;
    Thing& first = list.Append(Thing{1, 0});
    Thing* lpFirst = &first;
    for (int32_t i = 2; i < 100; ++i) list.Append(Thing{i, 0});
    list.Remove(*std::next(list.begin(), 10));
    list.Sweep();
    EXPECT_EQ(lpFirst->m_nKey, 1);
    EXPECT_TRUE(list.Holds(lpFirst));
    list.Remove(*lpFirst);
    EXPECT_FALSE(list.Holds(lpFirst));
    EXPECT_EQ(lpFirst->m_nKey, 1);   // still readable until the sweep
    list.Sweep();
    EXPECT_EQ(list.Count(), 97);
}

TEST(ObjectListTest, RemovingTwiceCountsOnce)
{
    cStageList<Thing> list;
    Fill(list, 3);
    Thing& t = *list.begin();
    list.Remove(t);
    list.Remove(t);
    EXPECT_EQ(list.Count(), 2);
    list.Sweep();
    EXPECT_EQ(list.StoredCount(), 2u);
}

TEST(ObjectListTest, AnObjectFromElsewhereIsNotRemoved)
{
    cStageList<Thing> list;
    Fill(list, 2);
    Thing outsider{7, 0};
    list.Remove(outsider);
    EXPECT_EQ(outsider.m_bGone, 0);
    EXPECT_EQ(list.Count(), 2);
    list.Sweep();
    EXPECT_EQ(list.StoredCount(), 2u);
}

TEST(ObjectListTest, ADisplayThreadRemovesWhileTheGameThreadWaitsInsideAWalk)
{
    cStageList<Thing> list;
    Fill(list, 4);
    std::vector<int32_t> seen;
    for (Thing& t : list) {
        seen.push_back(t.m_nKey);
        if (t.m_nKey == 2) {
            // The game thread blocks in a join while the other thread finds entries 2 and 3
            // finished and removes them; the walk then goes on from where it stood.
            std::thread display([&list] {
                for (Thing& u : list)
                    if (u.m_nKey == 2 || u.m_nKey == 3) list.Remove(u);
            });
            display.join();
        }
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 4}));
    list.Sweep();
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{1, 4}));
}

TEST(ObjectListTest, LinkListWalkSkipsRemovedPointersAndKeepsFrontInsertions)
{
    Thing a{1, 0}, b{2, 0}, c{3, 0};
    cLinkList<Thing> links;
    links.PushBack(&a);
    links.PushBack(&b);
    links.PushFront(&c);
    std::vector<int32_t> seen;
    for (Thing* p : links) {
        seen.push_back(p->m_nKey);
        if (p == &c) links.Remove(&a);   // removed ahead of the walk
        if (p == &b) links.Remove(&b);   // removed where the walk stands
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(links.Count(), 1);
    EXPECT_TRUE(links.Contains(&c));
    EXPECT_FALSE(links.Contains(&a));
    links.Sweep();
    EXPECT_EQ(links.Count(), 1);
}

// The kept count is what a walk visits, whatever the order of pushes and removals.
TEST(ObjectListTest, LinkListCountIsTheEntriesAWalkVisits)
{
    Thing a{1, 0}, b{2, 0};
    struct Step {
        char op;   // B push back, F push front, R remove, S sweep, C clear
        Thing* lpThing;
        int32_t nCount;
    };
    const Step steps[] = {{'B', &a, 1}, {'F', &a, 2},  {'B', nullptr, 2}, {'R', &b, 2}, {'R', nullptr, 2},
                          {'B', &b, 3}, {'R', &a, 1},  {'R', &a, 1},      {'S', nullptr, 1},
                          {'F', &a, 2}, {'C', nullptr, 0}, {'B', &b, 1}};
    cLinkList<Thing> links;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.op << (step.lpThing ? step.lpThing->m_nKey : 0));
        switch (step.op) {
        case 'B': links.PushBack(step.lpThing); break;
        case 'F': links.PushFront(step.lpThing); break;
        case 'R': links.Remove(step.lpThing); break;
        case 'S': links.Sweep(); break;
        default: links.Clear(); break;
        }
        int32_t nWalked = 0;
        for (Thing* p : links) nWalked += p != nullptr ? 1 : 0;
        EXPECT_EQ(links.Count(), step.nCount);
        EXPECT_EQ(nWalked, step.nCount);
        EXPECT_EQ(links.Empty(), step.nCount == 0);
    }
}

// Insertions at both ends and removals made from inside walks, checked against a plain linked
// list of pointers walked the same way: a front insertion is never visited by the walk that made
// it, a back insertion always is, and no entry is visited twice.
TEST(ObjectListTest, LinkListWalksMatchALinkedListUnderInsertionsAndRemovalsFromInside)
{
    std::vector<Thing> things(64);
    for (size_t i = 0; i < things.size(); ++i) things[i].m_nKey = static_cast<int32_t>(i);
    cLinkList<Thing> links;
    std::list<Thing*> model;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int32_t round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // The same operations at the same visits, on both.
        std::vector<uint32_t> ops;
        std::vector<int32_t> seen, expected;
        size_t nOp = 0;
        auto op = [&](size_t k) {
            while (ops.size() <= k) ops.push_back(next(1000));
            return ops[k];
        };
        auto apply = [&](auto push, auto remove, size_t& k) {
            const uint32_t r = op(k++);
            Thing* lpThing = &things[r % things.size()];
            if (r < 250) push(lpThing, false);
            else if (r < 450) push(lpThing, true);
            else if (r < 650) remove(lpThing);
        };
        for (Thing* p : links) {
            seen.push_back(p->m_nKey);
            apply([&](Thing* t, bool bFront) { bFront ? links.PushFront(t) : links.PushBack(t); },
                  [&](Thing* t) { links.Remove(t); }, nOp);
        }
        size_t nModelOp = 0;
        for (auto it = model.begin(); it != model.end(); ++it) {
            if (*it == nullptr) continue;
            expected.push_back((*it)->m_nKey);
            apply([&](Thing* t, bool bFront) { bFront ? model.push_front(t) : model.push_back(t); },
                  [&](Thing* t) { std::replace(model.begin(), model.end(), t, static_cast<Thing*>(nullptr)); },
                  nModelOp);
        }
        // An empty list gets its entries from outside a walk.
        for (int32_t i = 0; i < 3; ++i) {
            Thing* lpThing = &things[next(static_cast<uint32_t>(things.size()))];
            links.PushBack(lpThing);
            model.push_back(lpThing);
        }
        EXPECT_EQ(seen, expected);
        if (round % 3 == 2) {
            links.Sweep();
            model.remove(nullptr);
        }
        std::vector<Thing*> now, modelNow;
        for (Thing* p : links) now.push_back(p);
        for (Thing* p : model)
            if (p != nullptr) modelNow.push_back(p);
        ASSERT_EQ(now, modelNow);
        EXPECT_EQ(links.Count(), static_cast<int32_t>(modelNow.size()));
    }
}

// An index of a list's addresses stays good while the layout is unchanged: removal keeps it (the
// element stays stored), storing and freeing change it, and no two lists share a value.
TEST(ObjectListTest, LayoutChangesExactlyWhenElementsAreStoredOrFreed)
{
    cStageList<Thing> list, other;
    EXPECT_NE(list.Layout(), other.Layout());
    uint64_t n = list.Layout();
    Thing& first = list.Append(Thing{1, 0});
    EXPECT_NE(list.Layout(), n);
    n = list.Layout();
    list.AppendNew();
    EXPECT_NE(list.Layout(), n);
    n = list.Layout();
    list.Remove(first);
    EXPECT_EQ(list.Layout(), n);
    list.Sweep();
    EXPECT_NE(list.Layout(), n);
    n = list.Layout();
    list.Clear();
    EXPECT_NE(list.Layout(), n);
    EXPECT_NE(list.Layout(), other.Layout());
}

}  // namespace
