/*
 * Adds up a run's playing time frame by frame and, on the frame the panel turns from hidden to
 * shown, fills in the recap labels once. onUpdate does the counting and spots that change through
 * shown_; lasted and hint are static and only build text for it. hint reads the manager and two
 * other singletons at that moment, so its advice matches the coins and points held then.
 */
#include "scene/RunRecap.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "JiaoBen/FaSheQi.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/ZidanButton.h"
#include "platform/core/Numbers.h"

namespace scene {

namespace {

std::string num(int64_t v) { return eng::formatInt(v); }

std::string twoDigits(int64_t v) { return (v < 10 ? "0" : "") + num(v); }

}  // namespace

std::string RunRecap::lasted(double seconds) {
    // NaN, infinity, zero and negative times all count as 0 seconds. The cap comes before the cast
    // because converting a double beyond the int64_t range is undefined.
    const int64_t s = std::isfinite(seconds) && seconds > 0 ? static_cast<int64_t>(std::min(seconds, 1e12)) : 0;
    if (s < 60) return "坚持了" + num(s) + "秒";
    if (s < 3600) return "坚持了" + num(s / 60) + "分" + twoDigits(s % 60) + "秒";
    // Leftover seconds are dropped here: 3780 gives 3780 / 3600 = 1 and 3780 / 60 % 60 = 3, so
    // 1小时03分.
    return "坚持了" + num(s / 3600) + "小时" + twoDigits(s / 60 % 60) + "分";
}

std::string RunRecap::hint(const ZidanButton& zb) {
    // The coin upgrades still open to buy, by the prices their cards state.
    struct Buy {
        const char* name;
        int32_t price;
    };
    std::vector<Buy> buys;
    if (zb.zidanshanghaiZhuanhuan < 1e9f) buys.push_back({"攻击", zb.zidanshanghaihuafei});
    if (const ShuaXin* s = ShuaXin::shuaxindanli(); s && static_cast<double>(s->shuadijiange) > ShuaXin::kIntervalFloor)
        buys.push_back({"刷怪速度", s->shuadihuafei});
    if (const FaSheQi* f = FaSheQi::fasheqidanli(); f && static_cast<double>(f->fashejiange) > FaSheQi::kIntervalFloor)
        buys.push_back({"射速", f->zisuhuafei});
    // Points into buys, which must not grow from here on. The strict comparison keeps the earlier
    // entry when prices tie.
    const Buy* cheapest = nullptr;
    for (const Buy& b : buys)
        if (!cheapest || b.price < cheapest->price) cheapest = &b;
    if (cheapest && zb.jinbishu >= cheapest->price)
        return "提示：" + std::string(cheapest->name) + "只要" + num(cheapest->price) + "金币，快去升级吧！";

    const int64_t freePoints = int64_t{zb.zongJinengdian} - zb.yiyongJinengdian;
    bool room = false;
    for (const SkillRule& r : kSkillRules) room = room || zb.*r.points < r.maxPoints;
    if (freePoints > 0 && room) return "提示：还有" + num(freePoints) + "个技能点，去技能加点吧！";

    if (zb.shadishu < ZidanButton::kShopKills)
        return "提示：再杀敌" + num(int64_t{ZidanButton::kShopKills} - zb.shadishu) + "个就能开商店！";
    if (const eng::GameObject* lock = zb.zhuanshengsuo.get();
        lock && lock->activeSelf() && zb.zhuanshengguaiwu <= 150 && zb.direndengji < zb.zhuanshengguaiwu)
        return "提示：打败" + num(zb.zhuanshengguaiwu) + "级怪物就能再造！";
    // Reached only when the coins fall short of the price, so the amount shown is above zero.
    if (cheapest)
        return "提示：" + std::string(cheapest->name) + "还差" + num(int64_t{cheapest->price} - zb.jinbishu) +
               "金币就能升级！";
    return "提示：挑战BOSS能拿大量金币和宝石！";
}

void RunRecap::onUpdate() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    const Player* p = Player::player();
    const bool started = zb && zb->KaiShiBUT && !zb->KaiShiBUT->activeSelf();
    const bool dead = !p || p->isdie;
    // Time counts only while KaiShiBUT exists and is hidden and the player lives; a missing player
    // counts as dead.
    if (started && !dead) seconds_ += engine().time().deltaTime;

    const eng::GameObject* shade = panel.get();
    const bool shown = shade && shade->activeSelf();
    if (shown == shown_) return;
    shown_ = shown;
    if (!shown || !zb) return;
    // Fixed as the panel shows: the figures of the run that just ended.
    if (eng::Label* l = shijian.get()) l->setText(lasted(seconds_));
    if (eng::Label* l = shadi.get()) l->setText("杀敌 +" + num(zb->benjushadi));
    if (eng::Label* l = jinbi.get()) l->setText("金币 +" + num(zb->benjujinbi));
    if (eng::Label* l = tishi.get()) l->setText(hint(*zb));
}

}  // namespace scene
