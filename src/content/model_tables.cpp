/*
 * Maps model indices to the X files they load, with one table each for characters, stages and
 * weapons, plus the folders that stage paths can be redirected to. An index is simply a row's
 * position, and the numbers behind the rows are only a reading aid. Inserting or removing a row in
 * the middle therefore shifts the model of every later index, including those the enemy table
 * stores; new rows belong at the end, with the count in the header raised to match. A count larger
 * than the list would leave zeroed rows with empty paths that still pass IsModelTableRow.
 */
#include "content/model_tables.h"

// Each row gives label, file, skinned and reserved; all of them load with hierarchy and animation.
// Labels do not identify a row: rows 27 and 49 share one, as do 22 and 52, and 46 and 51. File
// names repeat too, as in kabo2/kabo.x and kabo3/kabo.x, where only the folder tells the variants
// apart. Valid indices are 0 to 55.
const CharaModelEntry kCharaModelTable[kCharaModelCount] = {
    { "プレイヤー", "model/jus/jus.x", 1, 0 }, // 0
    { "勇者", "model/jus2/jus2.x", 1, 0 }, // 1
    { "姫", "model/hime/hime.x", 1, 0 }, // 2
    { "メイド", "model/maid/maid.x", 1, 0 }, // 3
    { "妹", "model/imo/imo.x", 1, 0 }, // 4
    { "神官", "model/sinkan/sinkan.x", 1, 0 }, // 5
    { "戦士", "model/sensi/sensi.x", 1, 0 }, // 6
    { "女", "model/woman/woman.x", 1, 0 }, // 7
    { "店員", "model/tenin/tenin.x", 1, 0 }, // 8
    { "白", "model/siro/siro.x", 1, 0 }, // 9
    { "へいし", "model/heisi/heisi.x", 1, 0 }, // 10
    { "格闘白", "model/enemy/tekiW/teki.x", 1, 0 }, // 11
    { "戦士赤", "model/enemy/tekisolR/tekisol.x", 1, 0 }, // 12
    { "ガード緑", "model/enemy/tekiguG/tekigu.x", 1, 0 }, // 13
    { "ナイト赤", "model/enemy/tekinightR/tekinight.x", 1, 0 }, // 14
    { "ロード緑", "model/enemy/tekiloadG/tekiload.x", 1, 0 }, // 15
    { "聖騎士青", "model/enemy/tekiparB/tekipar.x", 1, 0 }, // 16
    { "カボチャ", "model/enemy/kabo/kabo.x", 1, 0 }, // 17
    { "カボチャ魔", "model/enemy/kabotya/kabotya.x", 1, 0 }, // 18
    { "コウモリ", "model/enemy/koumori/koumori.x", 1, 0 }, // 19
    { "腕カボ", "model/enemy/udekabo/udekabo.x", 1, 0 }, // 20
    { "ウサギ", "model/enemy/tunousagi/tunousagi.x", 1, 0 }, // 21
    { "人魚", "model/enemy/ningyo/ningyo.x", 1, 0 }, // 22
    { "目", "model/enemy/eyes/eyes.x", 1, 0 }, // 23
    { "ヘビ", "model/enemy/hebi/hebi.x", 1, 0 }, // 24
    { "天使", "model/enemy/tensi/tensi.x", 1, 0 }, // 25
    { "悪魔", "model/enemy/akuma/akuma.x", 1, 0 }, // 26
    { "魔王", "model/enemy/maou/maou.x", 1, 0 }, // 27
    { "カボチャ２", "model/enemy/kabo2/kabo.x", 1, 0 }, // 28
    { "カボチャ３", "model/enemy/kabo3/kabo.x", 1, 0 }, // 29
    { "カボチャ魔２", "model/enemy/kabotya2/kabotya.x", 1, 0 }, // 30
    { "カボチャ魔３", "model/enemy/kabotya3/kabotya.x", 1, 0 }, // 31
    { "コウモリ２", "model/enemy/koumori2/koumori.x", 1, 0 }, // 32
    { "腕カボ２", "model/enemy/udekabo2/udekabo.x", 1, 0 }, // 33
    { "腕カボ３", "model/enemy/udekabo3/udekabo.x", 1, 0 }, // 34
    { "ウサギ２", "model/enemy/tunousagi2/tunousagi.x", 1, 0 }, // 35
    { "ウサギ３", "model/enemy/tunousagi3/tunousagi.x", 1, 0 }, // 36
    { "人魚２", "model/enemy/ningyo2/ningyo.x", 1, 0 }, // 37
    { "人魚３", "model/enemy/ningyo3/ningyo.x", 1, 0 }, // 38
    { "目２", "model/enemy/eyes2/eyes.x", 1, 0 }, // 39
    { "ヘビ２", "model/enemy/hebi2/hebi.x", 1, 0 }, // 40
    { "ヘビ３", "model/enemy/hebi3/hebi.x", 1, 0 }, // 41
    { "Ｂカボチャ", "model/enemy/Bkabo/Bkabo.x", 1, 0 }, // 42
    { "Ｂカボチャ魔", "model/enemy/Bkabotya/Bkabotya.x", 1, 0 }, // 43
    { "Ｂウサギ", "model/enemy/Btunousagi/Btunousagi.x", 1, 0 }, // 44
    { "Ｂヘビ", "model/enemy/Bhebi/Bhebi.x", 1, 0 }, // 45
    { "黒騎士", "model/enemy/tekiblack/tekiblack.x", 1, 0 }, // 46
    { "Ｂ妹", "model/enemy/Bimo/Bimo.x", 1, 0 }, // 47
    { "Ｂ勇者", "model/enemy/Bjus/Bjus.x", 1, 0 }, // 48
    { "魔王", "model/maou2/maou2.x", 1, 0 }, // 49
    { "部下", "model/teki2/teki2.x", 1, 0 }, // 50
    { "黒騎士", "model/tekiblack2/tekiblack2.x", 1, 0 }, // 51
    { "人魚", "model/mar/ningyo2.x", 1, 0 }, // 52
    { "セイレーン", "model/sei/ningyo2.x", 1, 0 }, // 53
    { "リスティル", "model/akuma2/akuma2.x", 1, 0 }, // 54
    { "Ｂ勇者２", "model/Bjus2/Bjus2.x", 1, 0 }, // 55
};

// All rows are static meshes. Rows 6 and 8 to 37 lie inside "model/map/fild/" and so follow the
// current map folder: with folder 2, "map/dan/", row 6 loads "model/map/dan/fild1.x" instead of
// "model/map/fild/fild1.x". A folder must therefore hold its meshes under the same file names as
// the first one. The other rows, such as the town in row 7, load the same file whatever the
// folder.
const StageModelEntry kStageModelTable[kStageModelCount] = {
    { "ステージ", "model/stageg.x", 0 }, // 0
    { "室内", "model/situnai.x", 0 }, // 1
    { "室内コリ", "model/situnaicol.x", 0 }, // 2
    { "城１", "model/map/siro/siro1.x", 0 }, // 3
    { "部屋１", "model/map/heya/heya1.x", 0 }, // 4
    { "地形１", "model/grand/grand.x", 0 }, // 5
    { "フィールド１", "model/map/fild/fild1.x", 0 }, // 6
    { "町", "model/map/town/town.x", 0 }, // 7
    { "Ｆ３＿０", "model/map/fild/fild3_0.x", 0 }, // 8
    { "Ｆ３＿１", "model/map/fild/fild3_1.x", 0 }, // 9
    { "Ｆ５＿０", "model/map/fild/fild5_0.x", 0 }, // 10
    { "Ｆ５＿１", "model/map/fild/fild5_1.x", 0 }, // 11
    { "Ｆ５＿２", "model/map/fild/fild5_2.x", 0 }, // 12
    { "Ｆ５＿３", "model/map/fild/fild5_3.x", 0 }, // 13
    { "Ｆ６＿０", "model/map/fild/fild6_0.x", 0 }, // 14
    { "Ｆ６＿１", "model/map/fild/fild6_1.x", 0 }, // 15
    { "Ｆ６＿２", "model/map/fild/fild6_2.x", 0 }, // 16
    { "Ｆ７＿０", "model/map/fild/fild7_0.x", 0 }, // 17
    { "Ｆ７＿１", "model/map/fild/fild7_1.x", 0 }, // 18
    { "Ｆ７＿２", "model/map/fild/fild7_2.x", 0 }, // 19
    { "Ｆ７＿３", "model/map/fild/fild7_3.x", 0 }, // 20
    { "Ｆ７＿４", "model/map/fild/fild7_4.x", 0 }, // 21
    { "Ｆ７＿５", "model/map/fild/fild7_5.x", 0 }, // 22
    { "Ｆ８＿０", "model/map/fild/fild8_0.x", 0 }, // 23
    { "Ｆ８＿１", "model/map/fild/fild8_1.x", 0 }, // 24
    { "Ｆ８＿２", "model/map/fild/fild8_2.x", 0 }, // 25
    { "Ｆ８＿３", "model/map/fild/fild8_3.x", 0 }, // 26
    { "Ｆ９＿０", "model/map/fild/fild9_0.x", 0 }, // 27
    { "Ｆ９＿１", "model/map/fild/fild9_1.x", 0 }, // 28
    { "Ｆ９＿２", "model/map/fild/fild9_2.x", 0 }, // 29
    { "Ｆ９＿３", "model/map/fild/fild9_3.x", 0 }, // 30
    { "Ｆ１０＿０", "model/map/fild/fild10_0.x", 0 }, // 31
    { "Ｆ１０＿１", "model/map/fild/fild10_1.x", 0 }, // 32
    { "Ｆ１０＿２", "model/map/fild/fild10_2.x", 0 }, // 33
    { "Ｆ１０＿３", "model/map/fild/fild10_3.x", 0 }, // 34
    { "Ｆ１１＿０", "model/map/fild/fild11_0.x", 0 }, // 35
    { "Ｆ１１＿１", "model/map/fild/fild11_1.x", 0 }, // 36
    { "Ｆ１１＿２", "model/map/fild/fild11_2.x", 0 }, // 37
};

// Shares the stage row type but sets skinned to 1. Index 0 is the only valid one.
const StageModelEntry kWeaponModelTable[kWeaponModelCount] = {
    { "剣１", "model/wepon02.x", 1 },
};

// Entry 0 has to stay the text that the stage paths contain, because that is the part being
// replaced. Each entry keeps its trailing slash, since the slash is replaced along with the folder
// name. The order is the index the map-folder command passes, which is why "map/fild3/" stands
// last, at 8, and not beside "map/fild2/".
const char* const kMapFolders[kMapFolderCount] = { "map/fild/", "map/fild2/", "map/dan/", "map/dan2/",
    "map/dan3/", "map/dan4/", "map/dan5/", "map/dan6/", "map/fild3/" };
