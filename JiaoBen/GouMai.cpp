/*
 * Decides whether a purchase may go through, without taking any payment. Each buying method of
 * ZidanButton listed here has one table row with its currency and small functions for price, extra
 * coins, opening condition and cap. check finds the row for a handler and puts those questions to
 * the current ZidanButton, and the first one that fails is the answer. Prices that belong to the
 * spawner or the launcher are read from those objects.
 */
#include "JiaoBen/GouMai.h"

#include <array>

#include "JiaoBen/FaSheQi.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/ZidanButton.h"
#include "platform/core/Numbers.h"

namespace goumai {

namespace {

using Z = ZidanButton;
constexpr Huobi J = Huobi::Jinbi, B = Huobi::Baoshi, S = Huobi::Shadi, D = Huobi::Jinengdian, W = Huobi::Wu;

// Templating on the weapon number gives each table row a plain function to name. The cost is the
// same at every level of that weapon.
template <int W_>
int32_t enhancementPrice(const Z&) {
    return Z::weapon(W_).cost;
}
template <int W_>
bool enhancementTop(const Z& z) {
    const Z::Weapon& k = Z::weapon(W_);
    // k.level points to a member, so this reads the weapon's level from the ZidanButton passed in.
    return z.*k.level >= k.offered;
}
int32_t onePoint(const Z&) { return 1; }
template <int I>
bool skillTop(const Z& z) {
    // The index follows the order of kSkillRules. Reordering that table without the rows below
    // would give skills each other's caps.
    const SkillRule& r = kSkillRules[I];
    return z.*r.points >= r.maxPoints;
}
// Re-creation: stages 1 to 5 cost the stage in coins and 100 gems a stage,
// later ones follow the count.
bool earlyStage(const Z& z) { return z.zhuan >= 1 && z.zhuan <= 5; }
int32_t recreationGems(const Z& z) {
    // Stage 3 costs 300 gems and 3 coins. From stage 6 both prices depend on zhuanshengcishu;
    // stage 0 would too, but its row is not open.
    return earlyStage(z) ? 100 * z.zhuan : Z::recreationGemPrice(z.zhuanshengcishu);
}
int32_t recreationCoins(const Z& z) { return earlyStage(z) ? z.zhuan : eng::wrapAdd(z.zhuanshengcishu, 1); }
// Rebirth: the first six are free.
int32_t rebirthGems(const Z& z) { return z.zhuanshengcishu1 <= 5 ? 0 : eng::wrapMul(100, z.zhuanshengcishu1); }
int32_t nothing(const Z&) { return 0; }

// The columns after the currency are price, extra coins, open test and cap test. A null there
// means no coins, always open or no cap; the price function is called without a null test, so each
// row needs one. The 25 has to follow the number of rows. Rebirth opens at two re-creations for
// each rebirth made: after 3 rebirths, zhuanshengcishu must be at least 6.
const std::array<Row, 25> kRows{{
    {&Z::zidan01, "zidan01", J,
     [](const Z&) {
         const ShuaXin* s = ShuaXin::shuaxindanli();
         // The 0 does not make this free: the row's open test turns the purchase down while there
         // is no ShuaXin, before check asks for the price.
         return s ? s->shuadihuafei : 0;
     },
     nullptr, [](const Z&) { return ShuaXin::shuaxindanli() != nullptr; }, nullptr, {"bt01"}},
    {&Z::zidan02, "zidan02", J, [](const Z& z) { return z.zidanshanghaihuafei; }, nullptr, nullptr,
     [](const Z& z) { return !(z.zidanshanghaiZhuanhuan < 1e9f); }, {"zidan02"}},
    {&Z::zidan03, "zidan03", J,
     [](const Z&) {
         const FaSheQi* f = FaSheQi::fasheqidanli();
         // fashejg raises this price at each step and ends at kMaxedPrice, and the row has no cap
         // test of its own.
         return f ? f->zisuhuafei : 0;
     },
     nullptr, [](const Z&) { return FaSheQi::fasheqidanli() != nullptr; }, nullptr, {"bt03"}},
    {&Z::qianghua001, "qianghua001", B, enhancementPrice<1>, nullptr, nullptr, enhancementTop<1>,
     {"qianghuabt01", "qianghuabt001", "qianghuabt002"}},
    {&Z::qianghua003, "qianghua003", B, enhancementPrice<2>, nullptr, nullptr, enhancementTop<2>,
     {"jiguangqianghuabt01", "jiguangqianghuabt02"}},
    {&Z::qianghua002, "qianghua002", B, enhancementPrice<3>, nullptr, nullptr, enhancementTop<3>,
     {"ziyanqianghua01bt", "ziyanqianghua02bt", "ziyanqianghua03bt"}},
    {&Z::qianghua004, "qianghua004", B, enhancementPrice<4>, nullptr, nullptr, enhancementTop<4>,
     {"baolieqianghuabt01", "baolieqianghuabt02", "baolieqianghuabt03"}},
    {&Z::qianghua005, "qianghua005", B, enhancementPrice<5>, nullptr, nullptr, enhancementTop<5>,
     {"xuanfengqianghuabt01", "xuanfengqianghuabt02", "xuanfengqianghuabt03"}},
    {&Z::Qianghua006, "Qianghua006", B, enhancementPrice<6>, nullptr, nullptr, enhancementTop<6>,
     {"shandianqianghuabt01", "shandianqianghuabt02", "shandianqianghuabt03"}},
    {&Z::Jinengjiajinbi, "Jinengjiajinbi", D, onePoint, nullptr, nullptr, skillTop<0>, {"Jinengjiajinbi"}},
    {&Z::Jinengjiashaguai, "Jinengjiashaguai", D, onePoint, nullptr, nullptr, skillTop<1>, {"Jinengjiashaguai"}},
    {&Z::Jinengjiabaoshi, "Jinengjiabaoshi", D, onePoint, nullptr, nullptr, skillTop<2>, {"Jinengjiabaoshi"}},
    {&Z::JinengjiaXixue, "JinengjiaXixue", D, onePoint, nullptr, nullptr, skillTop<3>, {"JinengjiaXixue"}},
    {&Z::JinengBaoliuZhuansheng, "JinengBaoliuZhuansheng", D, onePoint, nullptr, nullptr, skillTop<4>,
     {"JinengBaoliuZhuansheng"}},
    {&Z::JinengBaoliuSiwang, "JinengBaoliuSiwang", D, onePoint, nullptr, nullptr, skillTop<5>,
     {"JinengBaoliuSiwang"}},
    {&Z::JinengZengjiaJingyan, "JinengZengjiaJingyan", D, onePoint, nullptr, nullptr, skillTop<6>,
     {"JinengZengjiaJingyan"}},
    {&Z::JinengJiaGongji, "JinengJiaGongji", D, onePoint, nullptr, nullptr, skillTop<7>, {"JinengJiaGongji"}},
    // The shop: two wingmen from the wingmen's level, upgrades once one flies.
    {&Z::GoumaiLiaoji, "GoumaiLiaoji", B, [](const Z&) { return Z::kWingmanPrice; }, nullptr,
     [](const Z& z) { return z.direndengji >= Z::kWingmanLevel; }, [](const Z& z) { return z.isLiaojipanduan >= 2; },
     {"mailiaojibt"}},
    {&Z::QianghuaLiaoji, "QianghuaLiaoji", B, [](const Z&) { return Z::kWingmanUpgradePrice; }, nullptr,
     [](const Z& z) { return z.isLiaojipanduan > 0; }, nullptr, {"qianghualiaojibt"}},
    // Kill trades: one more life steal, and every kill into the hit-point ceiling.
    {&Z::mai1, "mai1", S, [](const Z&) { return Z::kKillsPerLifeSteal; }, nullptr,
     [](const Z&) { return Player::player() != nullptr; }, nullptr, {"mai1_bt"}},
    {&Z::mai2, "mai2", S, [](const Z& z) { return z.shadishu > 0 ? z.shadishu : 1; }, nullptr,
     [](const Z&) { return Player::player() != nullptr; }, nullptr, {}},
    {&Z::zhuanshengBT, "zhuanshengBT", B, recreationGems, recreationCoins, [](const Z& z) { return z.zhuan > 0; },
     nullptr, {}},
    {&Z::zhuanshengBT1, "zhuanshengBT1", B, rebirthGems, nullptr,
     [](const Z& z) { return z.zhuanshengcishu >= eng::wrapMul(2, z.zhuanshengcishu1); }, nullptr, {}},
    // Reincarnation trades re-creations and rebirths for lasting damage, by the enemy level's tier.
    {&Z::Zhenshang1000bt, "Zhenshang1000bt", W, nothing, nullptr,
     [](const Z& z) { return z.direndengji >= Z::kReincarnationLevel && z.direndengji < Z::kReincarnationLevel2000; },
     nullptr, {}},
    {&Z::Zhenshang2000bt, "Zhenshang2000bt", W, nothing, nullptr,
     [](const Z& z) { return z.direndengji >= Z::kReincarnationLevel2000; }, nullptr, {}},
}};

int64_t purse(const Z& z, Huobi h) {
    switch (h) {
        case Huobi::Jinbi: return z.jinbishu;
        case Huobi::Baoshi: return z.lvbaoshi;
        case Huobi::Shadi: return z.shadishu;
        // The points are total less spent, widened before the subtraction so that it cannot
        // overflow.
        case Huobi::Jinengdian: return int64_t{z.zongJinengdian} - z.yiyongJinengdian;
        // Rows with this currency have price 0, so check does not consult the purse for them.
        case Huobi::Wu: return 0;
    }
    return 0;
}

}  // namespace

// The table lives as long as the program, so the span and pointers to its rows stay valid.
std::span<const Row> rows() { return kRows; }

// Searches from the top and returns null for a handler that has no row.
const Row* row(Handler h) {
    for (const Row& r : kRows)
        if (r.handler == h) return &r;
    return nullptr;
}

// The order of the tests decides the reason given: something both at its cap and too dear is
// reported as BuGou, not ShangXian.
Yuanyin check(const ZidanButton& zb, const Row& r) {
    if (r.open && !r.open(zb)) return Yuanyin::WeiKai;
    // With no kills, mai2 asks a price of 1, so a purse of 0 fails below instead of the trade
    // passing as free.
    const int32_t price = r.price(zb);
    // A free one asks nothing of the purse, even of one in debt.
    if (price > 0 && purse(zb, r.huobi) < price) return Yuanyin::BuGou;
    // Coins are tested even when the main price is 0, and the purchase needs both.
    if (r.alsoCoins && zb.jinbishu < r.alsoCoins(zb)) return Yuanyin::BuGou;
    if (r.capped && r.capped(zb)) return Yuanyin::ShangXian;
    return Yuanyin::Keyi;
}

Yuanyin check(const ZidanButton& zb, Handler h) {
    const Row* r = row(h);
    // A handler without a row is allowed, so a new method with a price needs its row before this
    // check can refuse it.
    return r ? check(zb, *r) : Yuanyin::Keyi;
}

}  // namespace goumai
