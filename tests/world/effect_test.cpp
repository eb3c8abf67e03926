/*
 * Spawns effects and checks what they create, which sound they play, how they fade and after how
 * many updates they leave the list. Most tests spawn through the shared effect list, read the
 * newest entry with Last and step the list by hand; the slash test updates a single effect outside
 * it. The last two reach the level-up effect through the progress record, first directly and then
 * by killing a monster. Taking the recorded sounds also empties them, so each check sees only what
 * was played since the one before.
 */
#include "content/glyph_table.h"
#include "world_fixture.h"

#include <cstring>

namespace {

using namespace worldtest;

class Effects : public WorldFixture {
protected:
    // Steps the list until it is empty: the number of steps.
    static int StepsUntilEmpty(int limit = 500)
    {
        // Returns the limit itself if the list never empties, which then fails the comparison with
        // the expected count.
        int steps = 0;
        while (!GetEffectList().Entries().empty() && steps < limit) {
            GetEffectList().Update();
            ++steps;
        }
        return steps;
    }
    // The list must hold an entry, and the reference is good only while that effect stays in the
    // list.
    static const cEffect& Last() { return *GetEffectList().Entries().back().effect; }
    static bool Drawn(const cBase& b) { return (b.flags & kDrawnFlag) != 0; }
};

TEST_F(Effects, EachTypeLivesItsFramesWithItsSoundAndContent)
{
    struct Case {
        int32_t type;
        int steps; // life + 1; the banish waits for its child
        const char* sound;
        int quads; // quads created
        int32_t particles; // of emitter 1, 0 for none
        int digits;
        size_t glyphs;
    } cases[] = {
        { 0, 16, nullptr, 2, 50, 0, 0 },
        { 1, 16, nullptr, 2, 50, 0, 0 },
        { 2, 51, "se/Hit.ogg", 0, 0, 2, 0 },
        { 3, 51, "se/Dame.ogg", 0, 0, 2, 0 },
        { 4, 51, "se/tm2_hit002.ogg", 0, 0, 2, 0 },
        { 5, 61, nullptr, 0, 100, 0, 0 },
        { 6, 70, "se/Banish.ogg", 0, 100, 0, 0 },
        { 7, 101, nullptr, 0, 0, 0, 5 }, // a negative value is written "０": "＋０ＥＸＰ"
        { 8, 101, "se/LvUp.ogg", 1, 30, 0, 0 },
        { 9, 31, "se/tm2_power000.ogg", 0, 50, 0, 0 },
        { 10, 101, nullptr, 0, 0, 0, 6 },
        { 11, 1, nullptr, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        // The value -42 gives the number effects two digits, as they show the magnitude. The text
        // effects write a negative value as a single zero, hence five glyphs for EXP and six for
        // GOLD.
        GetEffectList().Spawn(c.type, -42, { 5, 6, 7, 1 });
        const cEffect& e = Last();
        std::vector<std::string> expected;
        if (c.sound)
            expected.push_back(c.sound);
        EXPECT_EQ(sounds.Take(), expected) << c.type;
        int quads = 0;
        // The quads are members that exist in each effect; a registration marks those that this
        // type really created.
        for (const cObj3D& q : e.quads)
            quads += q.registration != nullptr;
        EXPECT_EQ(quads, c.quads) << c.type;
        EXPECT_EQ(e.emitters[1].registration != nullptr ? e.emitters[1].count : 0, c.particles) << c.type;
        EXPECT_EQ(e.number.digits[0].registration != nullptr ? e.number.digitCount : 0, c.digits) << c.type;
        EXPECT_EQ(e.text.glyphs.size(), c.glyphs) << c.type;
        // Also empties the list for the next case, whose step count would otherwise include this
        // effect.
        EXPECT_EQ(StepsUntilEmpty(), c.steps) << c.type;
    }
}

TEST_F(Effects, SlashQuadsAddAndFadeWhileTheyGrow)
{
    cEffect e;
    e.Init(kEffectSlashHit, { 0, 10, 0, 1 });
    EXPECT_EQ(e.quads[1].pass, 1);
    EXPECT_EQ(e.quads[2].pass, 1);
    EXPECT_EQ(e.quads[1].color, 0xFFFFFF80u);
    EXPECT_FLOAT_EQ(e.quads[2].rotation.z, 1.0f);
    EXPECT_FLOAT_EQ(e.quads[2].scale.y, 0.2f);
    EXPECT_EQ(e.emitters[1].loop, 0);
    // Fifteen updates report that the effect goes on and the sixteenth that it is finished,
    // matching the 16 steps in the table above.
    for (int i = 0; i < 15; ++i)
        EXPECT_FALSE(e.Update()) << i;
    EXPECT_TRUE(e.Update());
    // The top byte of the colour is the alpha: it started at 255 and has reached 0 on the last
    // update.
    EXPECT_EQ(e.quads[1].color >> 24, 0u);
    EXPECT_FLOAT_EQ(e.quads[1].scale.x, 0.2f);
    EXPECT_FLOAT_EQ(e.quads[2].scale.y, 0.3f);
    EXPECT_FLOAT_EQ(e.quads[1].position.y, 10.0f);
}

TEST_F(Effects, TheBanishChildShowsTenFramesLateAndStartsItsBurstThen)
{
    SpawnEffect(kEffectBanish, { 0, 0, 0, 1 });
    const cEffect& e = Last();
    ASSERT_EQ(e.children.size(), 1u);
    const cEffect& child = *e.children[0];
    // A creation time of 0 means the burst has not begun. If it began while the child is hidden,
    // part of it would be over before it could be seen.
    EXPECT_EQ(child.emitters[1].creationTime, 0u);
    for (int i = 1; i <= 9; ++i) {
        GetEffectList().Update();
        ASSERT_FALSE(Drawn(child.emitters[1])) << i;
        ASSERT_EQ(child.emitters[1].creationTime, 0u) << i;
    }
    // The tenth update shows the child and starts its emitter in the same step.
    GetEffectList().Update();
    EXPECT_TRUE(Drawn(child.emitters[1]));
    EXPECT_NE(child.emitters[1].creationTime, 0u);
    EXPECT_TRUE(Drawn(e.emitters[1]));
}

TEST_F(Effects, EffectsFinishingTogetherLeaveInOneStep)
{
    SpawnEffect(kEffectSlashHit, { 0, 0, 0, 1 });
    // The longer-lived spark stands between the two slashes, so two entries that are not adjacent
    // must go in one pass without the removal of the first skipping the last or taking the spark
    // along.
    SpawnEffect(kEffectSpark, { 0, 0, 0, 1 });
    SpawnEffect(kEffectSlashHit2, { 0, 0, 0, 1 });
    for (int i = 0; i < 15; ++i)
        GetEffectList().Update();
    EXPECT_EQ(GetEffectList().Entries().size(), 3u);
    GetEffectList().Update();
    ASSERT_EQ(GetEffectList().Entries().size(), 1u);
    EXPECT_EQ(EffectTypeOf(Last()), kEffectSpark);
}

// The texture rectangle left edge of a character's cell in the 19-pixel atlas.
float GlyphLeft(const char* character)
{
    // The row found is used as an index without a check, so the character must be in the table.
    // The atlas is 1216 pixels wide, 64 cells of 19: column 3 starts at 57 / 1216.
    const GlyphEntry& g = kGlyphTable[FindGlyphRow(character)];
    return g.column * 19 / 1216.0f;
}

TEST_F(Effects, NumbersShowTheMagnitudeAndTextsTheFullWidthValue)
{
    GetEffectList().Spawn(kEffectDamageNumber, -25, { 0, 0, 0, 1 });
    const cEffect& number = Last();
    EXPECT_EQ(number.number.digitCount, 2);
    EXPECT_EQ(number.number.digits[0].color, 0xFFFF0000u);
    // Digits are stored from the units upwards: for 25, digit 0 is the 5 at 125 / 250 = 0.5 and
    // digit 1 the 2 at 0.2. Each figure is 25 pixels wide in a 250-pixel image.
    EXPECT_FLOAT_EQ(number.number.digits[0].uvRect.x, 5 * 25 / 250.0f);
    EXPECT_FLOAT_EQ(number.number.digits[1].uvRect.x, 2 * 25 / 250.0f);
    EXPECT_EQ(sounds.Take(), std::vector<std::string> { "se/Dame.ogg" });

    GetEffectList().Spawn(kEffectGoldText, 120, { 0, 0, 0, 1 });
    const cEffect& gold = Last();
    const char* expected[] = { "＋", "１", "２", "０", "Ｇ", "Ｏ", "Ｌ", "Ｄ" };
    ASSERT_EQ(gold.text.glyphs.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_FLOAT_EQ(gold.text.glyphs[i]->uvRect.x, GlyphLeft(expected[i])) << i;
        EXPECT_EQ(gold.text.glyphs[i]->color, 0xFFFFFF00u) << i;
    }
    GetEffectList().Spawn(kEffectExpText, 7, { 0, 0, 0, 1 });
    const cEffect& exp = Last();
    ASSERT_EQ(exp.text.glyphs.size(), 5u);
    // The text is a plus sign, the digit and three letters, so index 1 is the value and index 4
    // the final letter.
    EXPECT_FLOAT_EQ(exp.text.glyphs[1]->uvRect.x, GlyphLeft("７"));
    EXPECT_FLOAT_EQ(exp.text.glyphs[4]->uvRect.x, GlyphLeft("Ｐ"));
    EXPECT_EQ(exp.text.glyphs[0]->color, 0xFFFFFFFFu);
}

TEST_F(Effects, ALevelUpAtTheThresholdShowsTheEffectOnce)
{
    ProgressRecord& record = GetProgressRecord();
    record.status.liveCentre = { 3, 4, 5, 1 };
    // 15 lies above the first threshold of 10 and below the next, so exactly one level is gained.
    EXPECT_TRUE(record.AddExp(15));
    ASSERT_EQ(CountEffects(kEffectLevelUp), 1);
    // The effect appears 15 units from the centre in y: 4 + 15 = 19.
    EXPECT_FLOAT_EQ(Last().position.y, 19.0f);
    EXPECT_FLOAT_EQ(Last().position.x, 3.0f);
    EXPECT_EQ(sounds.Take(), std::vector<std::string> { "se/LvUp.ogg" });
    // 15 is below the next threshold (23): no second effect.
    EXPECT_FALSE(record.AddExp(0));
    EXPECT_EQ(CountEffects(kEffectLevelUp), 1);
    EXPECT_TRUE(sounds.Take().empty());
    // The picture rises and fades after 40 frames.
    const cEffect& e = Last();
    for (int i = 0; i < 40; ++i)
        GetEffectList().Update();
    EXPECT_EQ(e.quads[1].color >> 24, 255u);
    // 71 updates in all, still below the 101 steps the effect lives, so the reference to it
    // remains valid.
    for (int i = 0; i < 31; ++i)
        GetEffectList().Update();
    EXPECT_EQ(e.quads[1].color >> 24, 0u);
}

TEST_F(Effects, KillingAMonsterAtTheThresholdLevelsUpOnce)
{
    // Row 1 gives 10 EXP, the threshold of level index 0.
    cChara& m = AddMonster(1, { 0, 0, 0, 1 });
    m.aiKind = 0;
    CharaStatus blow;
    blow.attack = 500;
    // Must differ from the -1 that a fresh status holds as its last hit, or the blow would count
    // as already taken.
    blow.attackSerial = 0;
    m.SetHitBy(&blow);
    m.TakeDamage({ 1, 0, 0, 1 });
    int levelUps = 0;
    // The knock-down takes 31 frames and dying 47, so 120 covers both and leaves room for a
    // wrongly repeated level-up to show.
    for (int i = 0; i < 120; ++i) {
        Frame();
        for (const std::string& s : sounds.Take())
            levelUps += s == "se/LvUp.ogg";
    }
    EXPECT_EQ(m.state, kStateDead);
    EXPECT_EQ(levelUps, 1);
    EXPECT_EQ(GetProgressRecord().status.levelIndex, 1);
    EXPECT_EQ(GetProgressRecord().status.maxHp, 51);
    // The maximum is now 51 while the HP stay at 45: a level-up does not refill them.
    EXPECT_EQ(GetProgressRecord().status.hp, 45);
}

} // namespace
