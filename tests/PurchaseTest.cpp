// Every purchase against its cue: in each state where its button is lit the
// press buys, where it is dim the press changes nothing it would buy.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "JiaoBen/FaSheQi.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/GouMai.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/SaveKeys.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/ZidanButton.h"
#include "platform/core/Engine.h"
#include "scene/GameScene.h"
#include "scene/HudCues.h"

namespace {

using Setup = std::function<void(ZidanButton&)>;

// One purchase with named starting states: in each lit state the press must change a saved value,
// in each dim state it must change none. The string names the state in a failure trace. Setups run
// one at a time on a newly loaded scene, so a setup need only write the fields its purchase
// depends on.
struct Case {
    goumai::Handler handler;
    std::vector<std::pair<const char*, Setup>> lit, dim;
};

// Everything a purchase can change: every saved value the live game holds.
std::vector<int32_t> snapshot(ZidanButton& zb) {
    std::vector<int32_t> out;
    // Rows are visited in table order, so two snapshots of the same object compare position by
    // position.
    for (const cundang::Row& r : cundang::rows()) {
        const cundang::Slot s = r.slot(zb);
        // A float goes in by its bits, which makes the comparison exact and lets a NaN equal
        // itself. A row with neither pointer adds a constant 0, so it can never count as a change.
        out.push_back(s.i ? *s.i : s.f ? std::bit_cast<int32_t>(*s.f) : 0);
    }
    return out;
}

void skillState(ZidanButton& z, int32_t free, int i, bool full) {
    z.playDengji = z.zongJinengdian = 10;
    // yiyongJinengdian falls short of zongJinengdian by exactly free: 9 of 10 for one free point,
    // 10 of 10 for none.
    z.yiyongJinengdian = 10 - free;
    z.*kSkillRules[size_t(i)].points = full ? kSkillRules[size_t(i)].maxPoints : 0;
}

// This runs before any scene is loaded, so no price can be read here. Each setup is a lambda that
// looks its price up later, when the test calls it on a live object.
std::vector<Case> cases() {
    std::vector<Case> all;
    // Sets the coins to the price minus less: 0 gives exactly enough and 1 gives one too few,
    // which pins the edge of the price check from both sides. The price is a plain function
    // pointer, so the lambdas passed in must capture nothing.
    auto coins = [](int32_t (*price)(ZidanButton&), int32_t less) {
        return [price, less](ZidanButton& z) { z.jinbishu = price(z) - less; };
    };
    auto spawn = [](ZidanButton&) { return ShuaXin::shuaxindanli()->shuadihuafei; };
    auto fire = [](ZidanButton&) { return FaSheQi::fasheqidanli()->zisuhuafei; };
    auto damage = [](ZidanButton& z) { return z.zidanshanghaihuafei; };
    all.push_back({&ZidanButton::zidan01, {{"the price", coins(spawn, 0)}}, {{"a coin short", coins(spawn, 1)}}});
    all.push_back({&ZidanButton::zidan03, {{"the price", coins(fire, 0)}}, {{"a coin short", coins(fire, 1)}}});
    all.push_back({&ZidanButton::zidan02,
                   {{"the price", coins(damage, 0)}},
                   {{"a coin short", coins(damage, 1)},
                    {"at the damage cap",
                     [](ZidanButton& z) {
                         // The coins cover the price, so only the damage value can dim this
                         // button.
                         z.jinbishu = z.zidanshanghaihuafei;
                         z.zidanshanghaiZhuanhuan = 1e9f;
                     }}}});
    // Entry w - 1 must be the handler that buys for weapon(w). The order is deliberate: weapon 2
    // goes with qianghua003 and weapon 3 with qianghua002, and sorting by name would test those
    // two against each other's cost and level.
    const goumai::Handler enhance[6] = {&ZidanButton::qianghua001, &ZidanButton::qianghua003,
                                        &ZidanButton::qianghua002, &ZidanButton::qianghua004,
                                        &ZidanButton::qianghua005, &ZidanButton::Qianghua006};
    for (int w = 1; w <= 6; ++w) {
        // The setups keep a reference to this object and run after the loop has ended, so it has
        // to outlive cases().
        const ZidanButton::Weapon& k = ZidanButton::weapon(w);
        all.push_back({enhance[w - 1],
                       {{"the price", [&k](ZidanButton& z) { z.lvbaoshi = k.cost; }},
                        {"one level short of the top",
                         [&k](ZidanButton& z) {
                             z.lvbaoshi = k.cost;
                             // The last level still for sale is offered - 1; at offered, with the
                             // same gems, the button must be dim.
                             z.*k.level = k.offered - 1;
                         }}},
                       {{"a gem short", [&k](ZidanButton& z) { z.lvbaoshi = k.cost - 1; }},
                        {"every level bought", [&k](ZidanButton& z) {
                             z.lvbaoshi = k.cost;
                             z.*k.level = k.offered;
                         }}}});
    }
    // The capped case keeps one free point, so the cap alone has to refuse the press. The index is
    // captured by value because i changes while the setups wait.
    for (int i = 0; i < int(kSkillRules.size()); ++i)
        all.push_back({kSkillRules[size_t(i)].add,
                       {{"a free point", [i](ZidanButton& z) { skillState(z, 1, i, false); }}},
                       {{"no free point", [i](ZidanButton& z) { skillState(z, 0, i, false); }},
                        {"at the skill's cap", [i](ZidanButton& z) { skillState(z, 1, i, true); }}}});
    // The setups below copy this lambda with [=], since it is a local that is gone by the time
    // they run.
    auto wingmanLevel = [](ZidanButton& z, int32_t level) {
        z.zhuanshengcishu = 5;
        z.direndengji = level;
    };
    all.push_back({&ZidanButton::GoumaiLiaoji,
                   {{"level and gems",
                     [=](ZidanButton& z) {
                         wingmanLevel(z, ZidanButton::kWingmanLevel);
                         z.lvbaoshi = ZidanButton::kWingmanPrice;
                     }}},
                   {{"below the wingmen's level",
                     [=](ZidanButton& z) {
                         wingmanLevel(z, ZidanButton::kWingmanLevel - 1);
                         z.lvbaoshi = ZidanButton::kWingmanPrice;
                     }},
                    {"a gem short",
                     [=](ZidanButton& z) {
                         wingmanLevel(z, ZidanButton::kWingmanLevel);
                         z.lvbaoshi = ZidanButton::kWingmanPrice - 1;
                     }},
                    {"both flying", [=](ZidanButton& z) {
                         wingmanLevel(z, ZidanButton::kWingmanLevel);
                         z.lvbaoshi = ZidanButton::kWingmanPrice;
                         // Level and gems are both sufficient here, which leaves the count of 2 as
                         // the only reason to refuse.
                         z.isLiaojipanduan = 2;
                     }}}});
    // The "no wingman" state sets only the gems and relies on the loaded scene starting without a
    // wingman.
    all.push_back({&ZidanButton::QianghuaLiaoji,
                   {{"a wingman and gems",
                     [](ZidanButton& z) {
                         z.isLiaojipanduan = 1;
                         z.lvbaoshi = ZidanButton::kWingmanUpgradePrice;
                     }}},
                   {{"no wingman", [](ZidanButton& z) { z.lvbaoshi = ZidanButton::kWingmanUpgradePrice; }},
                    {"a gem short", [](ZidanButton& z) {
                         z.isLiaojipanduan = 1;
                         z.lvbaoshi = ZidanButton::kWingmanUpgradePrice - 1;
                     }}}});
    all.push_back({&ZidanButton::mai1,
                   {{"the kills", [](ZidanButton& z) { z.shadishu = ZidanButton::kKillsPerLifeSteal; }}},
                   {{"a kill short", [](ZidanButton& z) { z.shadishu = ZidanButton::kKillsPerLifeSteal - 1; }}}});
    all.push_back({&ZidanButton::mai2, {{"a kill", [](ZidanButton& z) { z.shadishu = 1; }}},
                   {{"no kills", [](ZidanButton& z) { z.shadishu = 0; }}}});
    auto stage = [](int32_t zhuan, int32_t count, int32_t coins, int32_t gems) {
        return [=](ZidanButton& z) {
            // The manager takes the stage from the save every frame.
            cundang::write(eng::storeOf(z.engine()), cundang::Cun::zhuan, zhuan);
            z.zhuan = zhuan;
            z.zhuanshengcishu = count;
            z.jinbishu = coins;
            z.lvbaoshi = gems;
        };
    };
    // Each short state misses by one: at stage 3 with count 0, 3 coins and 300 gems buy, while 299
    // gems or 2 coins do not. Stage 0 gets plenty of both, so only the stage can refuse it.
    all.push_back({&ZidanButton::zhuanshengBT,
                   {{"stage 3", stage(3, 0, 3, 300)}, {"stage 6 after ten", stage(6, 10, 11, 1000)}},
                   {{"no stage yet", stage(0, 0, 100, 10000)},
                    {"stage 3 a gem short", stage(3, 0, 3, 299)},
                    {"stage 3 a coin short", stage(3, 0, 2, 300)},
                    {"stage 6 a gem short", stage(6, 10, 11, 999)}}});
    auto rebirth = [](int32_t rebirths, int32_t count, int32_t gems) {
        return [=](ZidanButton& z) {
            z.zhuanshengcishu1 = rebirths;
            z.zhuanshengcishu = count;
            z.lvbaoshi = gems;
        };
    };
    // With zhuanshengcishu1 at 0 neither the count nor the gems matter, so even -5 gems buy. At 6
    // both do: 12 and 600 pass, 11 or 599 fail.
    all.push_back({&ZidanButton::zhuanshengBT1,
                   {{"the first, free even in debt", rebirth(0, 0, -5)}, {"the seventh", rebirth(6, 12, 600)}},
                   {{"too few re-creations", rebirth(6, 11, 600)}, {"a gem short", rebirth(6, 12, 599)}}});
    auto level = [](int32_t l) { return [l](ZidanButton& z) { z.direndengji = l; }; };
    // The lit range is 1000 to 1999 inclusive. Level 2000 dims this button and lights the next
    // one, so the two are never lit together at the levels tested.
    all.push_back({&ZidanButton::Zhenshang1000bt,
                   {{"level 1000", level(1000)}, {"level 1999", level(1999)}},
                   {{"level 999", level(999)}, {"level 2000", level(2000)}}});
    all.push_back({&ZidanButton::Zhenshang2000bt, {{"level 2000", level(2000)}}, {{"level 1999", level(1999)}}});
    return all;
}

TEST(PurchaseTest, ALitCueBuysAndADimOneDoesNot) {
    std::set<std::string> covered;
    for (const Case& c : cases()) {
        const goumai::Row* row = goumai::row(c.handler);
        // The row is dereferenced just below, so a handler without one has to end the test here.
        ASSERT_NE(row, nullptr);
        covered.insert(row->name);
        for (bool lit : {true, false}) {
            for (const auto& [what, setup] : lit ? c.lit : c.dim) {
                SCOPED_TRACE(std::string(row->name) + ", " + what);
                // A new engine for each state keeps one purchase from leaking into the next.
                eng::Engine e;
                scene::registerGameScene(e);
                ASSERT_TRUE(e.loadSceneNow(scene::kGameScene));
                // The scene gets a frame before the setup, so its starting work cannot overwrite
                // the values the setup writes.
                e.runFrame(0);
                ZidanButton& zb = *ZidanButton::zidanbuttondanli();
                zb.iszidongshengji = false;
                zb.isguaiwuzidongshengji = false;
                setup(zb);
                e.runFrame(0);  // the cues look again; no tick runs
                EXPECT_EQ(goumai::canBuy(zb, *row), lit);
                scene::HudCues* cues = scene::HudCues::find(e);
                ASSERT_NE(cues, nullptr);
                // Null entries and names with no object in the scene are passed over; hidden
                // buttons are still checked.
                for (const char* name : row->buttons)
                    if (name)
                        if (eng::GameObject* b = e.findIncludingHidden(name))
                            EXPECT_EQ(cues->dimmed(*b), !lit) << name;
                // Taken after the last frame and right before the press, so any difference comes
                // from the handler itself.
                const std::vector<int32_t> before = snapshot(zb);
                (zb.*c.handler)();
                // A lit press passes on any change to a saved value; the amount paid is not
                // compared.
                EXPECT_EQ(snapshot(zb) != before, lit) << (lit ? "the press bought nothing" : "the press bought");
            }
        }
    }
    // Fails by name for a purchase in the table that has no case above, so a new row needs a new
    // case.
    for (const goumai::Row& r : goumai::rows()) EXPECT_TRUE(covered.count(r.name)) << r.name << " is not pressed";
}

}  // namespace
