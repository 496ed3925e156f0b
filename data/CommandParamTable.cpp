/*
 * Builds CommandParamTable, which gives each command kind its ordered list of parameters, each
 * with a name and a lower and an upper bound. BuildCommandParamTable sizes the table to
 * kCommandKindCount and then fills the lists of the kinds it names through SetRows. A kind it
 * never names keeps an empty list. The table has to be built before anything reads it. A second
 * build writes the same rows again, so the table ends up the same.
 */
#include "data/CommandParamTable.h"

#include <initializer_list>

#include "data/CommandTables.h"

// Indexed by command kind. Entry i of a kind's list describes parameter i of that kind.
std::vector<std::vector<CommandParamDesc>> CommandParamTable;

namespace {

// One parameter as written in the lists below. Its place in its list is its parameter index.
struct Row {
    const char* lpName;
    int32_t nMin;
    int32_t nMax;
};

// The largest int32_t. It is the upper bound of the parameters that take any non-negative value.
constexpr int32_t kIntMax = 2147483647;

// Replaces the list of kind nKind with rows, kept in their order. The list is first resized to the
// row count, so a shorter set of rows drops any extra entries left from before; then each entry is
// set from its row. nKind must be below the size that BuildCommandParamTable gave the table, since
// the index is not checked.
void SetRows(int32_t nKind, std::initializer_list<Row> rows)
{
    std::vector<CommandParamDesc>& list = CommandParamTable[static_cast<size_t>(nKind)];
    list.resize(rows.size());
    size_t i = 0;
    for (const Row& row : rows) list[i++].Set(row.lpName, row.nMin, row.nMax);
}

}  // namespace

void CommandParamDesc::Set(const char* lpName, int32_t nMin, int32_t nMax)
{
    m_strName = lpName;
    m_nMin = nMin;
    m_nMax = nMax;
}

void BuildCommandParamTable()
{
    // Resizing keeps any lists already built; only the kinds named below are rewritten.
    CommandParamTable.resize(kCommandKindCount);
    // Kinds 2 and 5 take the same six parameters, so their rows are written once and set for both
    // kinds.
    const std::initializer_list<Row> straight = {
        {"目標X(bl)", -640, 640}, {"目標X(dot)", -640, 640}, {"目標Y(bl)", -640, 640},
        {"目標Y(dot)", -640, 640}, {"角度", -7200, 7200}, {"分身値による増加角度", -7200, 7200},
    };
    SetRows(2, straight);
    SetRows(5, straight);
    SetRows(6, {{"誘導性能の悪さ", 0, 10},
                {"分身値による増加誘導性能の悪さ", 0, 10},
                {"目標X(bl)", -640, 640},
                {"目標X(dot)", -640, 640},
                {"目標Y(bl)", -640, 640},
                {"目標Y(dot)", -640, 640}});
    // Kind 11 has the longest list here, 29 parameters.
    SetRows(11, {{"グラフィック", 1, 120},
                 {"Z座標", 0, 7},
                 {"フォーメーション固有1", 0, kIntMax},
                 {"フォーメーション固有2", 0, kIntMax},
                 {"フォーメーション固有3", 0, kIntMax},
                 {"発射数", 1, 127},
                 {"発射数に対する分身数", 0, 20},
                 {"角度のズレ", -7200, 7200},
                 {"分身値による角度のズレ", -7200, 7200},
                 {"分散角度", 0, 180},
                 {"発射位置のズレX(dot)", -640, 640},
                 {"分身値による発射位置のズレX(dot)", -640, 640},
                 {"発射位置のズレY(dot)", -640, 640},
                 {"分身値による発射位置のズレY(dot)", -640, 640},
                 {"勢力", 0, 7},
                 {"移動タイプ固有1", 0, kIntMax},
                 {"移動タイプ固有2", 0, kIntMax},
                 {"移動タイプ固有3", 0, kIntMax},
                 {"速度", -200, 200},
                 {"分身値による増加速度", -200, 200},
                 {"加速度", -200, 200},
                 {"分身値による増加加速度", -200, 200},
                 {"飛距離(hbl)", 0, 64},
                 {"分身値による増加飛距離", -40, 40},
                 {"存在時間(1/10s)", 1, 999},
                 {"分身値よる増加存在時間", -99, 99},
                 {"消滅値", 1, 9},
                 {"威力", -999999, 999999},
                 {"衝撃", -20, 20}});
    // Kind 12 lists a subset of kind 11's parameters, with the same bounds.
    SetRows(12, {{"勢力", 0, 7}, {"Z座標", 0, 7}, {"威力", -999999, 999999}, {"衝撃", -20, 20}});
    SetRows(13, {{"フォーメーション固有1", 0, kIntMax},
                 {"フォーメーション固有2", 0, kIntMax},
                 {"フォーメーション固有3", 0, kIntMax},
                 {"数", 1, 127},
                 {"召喚位置のズレX(dot)", -640, 640},
                 {"召喚位置のズレY(dot)", -640, 640}});
    SetRows(14, {{"存在時間(1/10s)", 1, 9999},
                 {"勢力", 0, 7},
                 {"フォーメーション固有1", 0, kIntMax},
                 {"フォーメーション固有2", 0, kIntMax},
                 {"フォーメーション固有3", 0, kIntMax},
                 {"数", 1, 127},
                 {"召喚位置のズレX(dot)", -640, 640},
                 {"召喚位置のズレY(dot)", -640, 640}});
    SetRows(15, {{"存在時間(1/10s)", 1, 9999},
                 {"フォーメーション固有1", 0, kIntMax},
                 {"フォーメーション固有2", 0, kIntMax},
                 {"フォーメーション固有3", 0, kIntMax},
                 {"数", 1, 127},
                 {"召喚位置のズレX(dot)", -640, 640},
                 {"召喚位置のズレY(dot)", -640, 640}});
    SetRows(17, {{"次のステージの番号", 1, 99},
                 {"次のステージの初期位置X(bl)", 0, 999},
                 {"次のステージの初期位置Y(bl)", 0, 999},
                 {"クリア後のワールドマップの位置X", 0, 999},
                 {"クリア後のワールドマップの位置Y", 0, 999}});
    SetRows(19, {{"メッセージID", 0, 999},
                 {"座標X(bl)", 0, 20},
                 {"座標Y(bl)", 0, 15},
                 {"表示位置のズレX(dot)", -999, 999},
                 {"表示位置のズレY(dot)", -999, 999}});
    SetRows(20, {{"距離(hbl)", 0, 64},
                 {"分身値による増加距離(hbl)", -40, 40},
                 {"目標X(bl)", -640, 640},
                 {"目標Y(bl)", -640, 640},
                 {"目標Xのズレ(dot)", -640, 640},
                 {"目標Yのズレ(dot)", -640, 640}});
    SetRows(21, {{"対象勢力", 0, 7}, {"対象キャラID", 0, 99}, {"キャラ変数と比較する数値", -999999, 999999}});
    SetRows(22, {{"乱数の最小値", -999999, 999999}, {"乱数の最大値", -999999, 999999}});
    SetRows(24, {{"対象勢力", 0, 7}});
    SetRows(26, {{"グラフィック", 1, 119}, {"ズレ", -999, 999}});
    SetRows(29, {{"座標X(bl)", 0, 511},
                 {"座標Y(bl)", 0, 511},
                 {"表示位置のズレX(dot)", -999, 999},
                 {"表示位置のズレY(dot)", -999, 999},
                 {"表示倍率(%)", 1, 1000}});
    SetRows(32, {{"ピクチャーID", 0, 999},
                 {"座標X(bl)", 0, 511},
                 {"座標Y(bl)", 0, 511},
                 {"表示位置のズレX(dot)", -999, 999},
                 {"表示位置のズレY(dot)", -999, 999},
                 {"表示倍率(%)", 1, 1000}});
    SetRows(33, {{"R", 0, 255}, {"G", 0, 255}, {"B", 0, 255}, {"%", 0, 100}});
    // Kinds skipped above, such as 0, 1, 3 and 4, keep an empty list.
    SetRows(34, {{"背景番号", 1, 8}});
}
