// The active player: the idle player's screens (offline reward, start,
// restart after a death), then once a second, in this order:
//
//  1. 自动升级 off (it buys by hand, below).
//  2. Free skill points (技能): 死亡保留 and then 转生保留 until their
//     points × 100 reach the highest enemy level seen; then the least filled
//     of 攻击, 金币, 经验, 宝石 (that order on ties, none past its cap); then
//     杀敌, then 吸血.
//  3. 转生 when nothing covers it (free up to the fifth, then 100 gems a
//     rebirth already made; no re-creation while it waits for them); else
//     再造 when nothing covers it and the gems its label asks are there.
//  4. 轮回 at enemy level 1000 (the 2000 kind from 2000) once the highest
//     level has not risen for ten minutes: its video is the only way.
//  5. 挑战BOSS when no boss is up, the craft's hit points are full and its
//     fire would take the boss's hit points (a tenth of the damage plus the
//     flat bonuses a hit, by the shots a second of the launcher and its
//     cannons) in ten seconds, or after a lost fight in as long as the craft
//     lasted in it.
//  6. 商店, at most every 30 s, when there is something to buy: a wingman
//     from enemy level 500, its upgrade once there are two, each while the
//     gems stay above a reserve (1000 + 100 a rebirth, for the next
//     re-creation and rebirth); the magic circle when it can be claimed; at
//     2000 kills one 1000杀敌换吸血 and the rest for hit points.
//  7. 强化 of the normal rounds with the gems above the reserve.
//  8. The cheapest coin upgrade it can pay of 攻击, 刷怪速度, 射速 (while
//     its card is shown, not maxed), again until none can be paid.
//
// It watches no other video (supporter, multiplier, five-fold offline,
// revive) and keeps the normal rounds.
#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "app/AdvertCard.h"
#include "app/Players.h"
#include "JiaoBen/Boss1.h"
#include "JiaoBen/FaSheQi.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/ZidanButton.h"
#include "platform/ui/Ui.h"

namespace app {

namespace {

constexpr double kThinkSeconds = 1;
constexpr double kVideoWaitSeconds = 3;     // for the advert card to come
constexpr double kShopEverySeconds = 30;
constexpr double kStalledSeconds = 600;     // reincarnate after this long without a new level
constexpr int kMaxUpgradePresses = 50;      // in one go
constexpr int32_t kKillTrade = 2000;
constexpr const char* kBoss = "boss1";

// The number after the colon of a label such as "需要宝石:300"; -1 when none.
int64_t labelNumber(const eng::Ref<eng::Label>& l) {
    const eng::Label* label = l.get();
    if (!label) return -1;
    const size_t colon = label->text.rfind(':');
    if (colon == std::string::npos) return -1;
    char* end = nullptr;
    const long long v = std::strtoll(label->text.c_str() + colon + 1, &end, 10);
    return end && *end == '\0' ? v : -1;
}

// What `seconds` of fire take from a boss, as its hit takes it.
double bossEstimate(const ZidanButton& zb, double seconds) {
    const double hit = zb.zidanshanghai * 0.1 + 1000.0 * zb.zhuanshengcishu1 + zb.zhuanshengshanghai +
                       zb.zhuanshengzhenshang + 1000.0 * zb.zhenshangcishu1000 + zb.zhenshang2000;
    const int cannons = zb.zuopaoboo1 + zb.zuopaoboo2 + zb.zuopaoboo3 + zb.youpaoboo1 + zb.youpaoboo2 + zb.youpaoboo3;
    const FaSheQi* f = FaSheQi::fasheqidanli();
    const double interval = f && f->fashejiange > 0 ? f->fashejiange : 1;
    return hit * (1 + cannons) / interval * seconds;
}

}  // namespace

bool ActivePlayer::shown(const std::string& name) const { return s_->engine().find(name) != nullptr; }

// A person sees what covers a button and leaves it alone.
bool ActivePlayer::reachable(const std::string& name, std::string* why) const {
    eng::Engine& e = s_->engine();
    eng::GameObject* o = e.find(name);
    if (!o) {
        if (why) *why = "not shown";
        return false;
    }
    const eng::UiRect* rect = o->getComponent<eng::UiRect>();
    if (!rect) return true;  // Session::press says why
    eng::GameObject* top = eng::UiEvents(e).hitTest(rect->rect().center());
    for (eng::GameObject* p = top; p; p = p->parent())
        if (p == o) return true;
    if (why) *why = top ? "covered by " + top->name() : "takes no press";
    return false;
}

bool ActivePlayer::tap(const std::string& name) {
    Reach& reach = reach_[name];
    ++reach.wanted;
    if (!reachable(name, &reach.why)) return false;
    eng::Engine& e = s_->engine();
    std::string why;
    if (!s_->press(name, why)) {
        reach.why = why;
        return false;
    }
    ++reach.pressed;
    r_->afterPress(e, now_);
    return true;
}

bool ActivePlayer::afterFrame(Session& s, RunRecord& r, double seconds, std::ostream& err) {
    s_ = &s;
    r_ = &r;
    now_ = seconds;
    eng::Engine& e = s.engine();
    // A video it asked for: the card holds the game until it goes.
    if (videoAt_ >= 0) {
        if (e.find(kAdvertCard)) {
            videoCard_ = true;
            if (e.find(kAdvertClose)) tap(kAdvertClose);
            return true;
        }
        if (!videoCard_ && seconds - videoAt_ < kVideoWaitSeconds) return true;
        videoAt_ = -1;
        videoCard_ = false;
    }
    if (!screens_.afterFrame(s, r, seconds, err)) return false;
    if (screens_.busy() || r.deathPanelShown() || seconds < nextThink_) return true;
    nextThink_ = seconds + kThinkSeconds;
    think();
    return true;
}

void ActivePlayer::think() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    Player* p = Player::player();
    if (!zb || !p || p->isdie) return;
    eng::Engine& e = s_->engine();

    // A boss fight it started ends when the boss is gone.
    if (bossUp_ && !shown(kBoss)) {
        bossUp_ = false;
        // Lost: next time it counts on as long as the craft lasted.
        if (r_->bossKills.count == bossKillsAtCall_)
            fightSeconds_ = std::max(kThinkSeconds, (r_->deaths.last > bossAt_ ? r_->deaths.last : now_) - bossAt_);
    }

    if (zb->iszidongshengji) tap("zidongbt");
    if (zb->playDengji > zb->yiyongJinengdian) spendSkillPoints();

    const int32_t r = zb->zhuanshengcishu1;
    const int64_t recreationGems = labelNumber(zb->xuyaobaoshitext);
    if (reachable("zhuanshengBT1")) {
        if (r <= 5 || zb->lvbaoshi >= 100 * r) tap("zhuanshengBT1");
    } else if (recreationGems >= 0 && zb->lvbaoshi >= recreationGems) {
        tap("zhuanshengBT");
    }

    if (zb->direndengji >= ZidanButton::kReincarnationLevel && now_ - r_->enemyLevelReachedAt >= kStalledSeconds &&
        tap("Zhenshangmianban1000BT")) {
        const char* kind = zb->direndengji >= ZidanButton::kReincarnationLevel2000 ? "chongzhi2000bt" : "chongzhi1000bt";
        if (tap(kind)) {
            videoAt_ = now_;
            return;
        }
        tap("Zhenshangfanhuibt");
    }

    if (!bossUp_ && !shown(kBoss) && p->playHp >= p->playZongHp) {
        const double estimate = bossEstimate(*zb, fightSeconds_);
        if (estimate >= Boss1::hitPointsForLevel(r_->bossLevel(e)) && tap("tiaozhanboss1")) {
            bossUp_ = true;
            bossKillsAtCall_ = r_->bossKills.count;
            bossAt_ = now_;
        }
    }

    if (now_ - shopAt_ >= kShopEverySeconds && shop()) return;

    const int32_t reserve = 1000 + 100 * zb->zhuanshengcishu1;
    const ZidanButton::Weapon& normal = ZidanButton::weapon(1);
    if (shown("gezhongshengjibt")) {
        for (const char* b : {"qianghuabt01", "qianghuabt001", "qianghuabt002"})
            if (shown(b)) {
                if (zb->lvbaoshi >= normal.cost + reserve) tap(b);
                break;
            }
        tap("wuqifanhui");
        return;
    }
    if (zb->wuqi == 1 && zb->isqianghua01 < normal.offered && zb->lvbaoshi >= normal.cost + reserve) {
        tap("gezhongshengji");  // the menu shows at the next tick
        return;
    }
    buyUpgrades();
}

void ActivePlayer::spendSkillPoints() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    if (!tap("Jineng")) return;
    auto rule = [](void (ZidanButton::*add)()) -> const SkillRule& {
        for (const SkillRule& s : kSkillRules)
            if (s.add == add) return s;
        return kSkillRules[0];
    };
    const int32_t reached = r_->enemyLevelReached;
    while (zb->playDengji > zb->yiyongJinengdian) {
        const SkillRule* pick = nullptr;
        for (auto add : {&ZidanButton::JinengBaoliuSiwang, &ZidanButton::JinengBaoliuZhuansheng}) {
            const SkillRule& s = rule(add);
            if (!pick && 100 * (zb->*s.points) < reached && zb->*s.points < s.maxPoints) pick = &s;
        }
        if (!pick)
            for (auto add : {&ZidanButton::JinengJiaGongji, &ZidanButton::Jinengjiajinbi,
                             &ZidanButton::JinengZengjiaJingyan, &ZidanButton::Jinengjiabaoshi}) {
                const SkillRule& s = rule(add);
                if (zb->*s.points < s.maxPoints && (!pick || zb->*s.points < zb->*pick->points)) pick = &s;
            }
        for (auto add : {&ZidanButton::Jinengjiashaguai, &ZidanButton::JinengjiaXixue}) {
            const SkillRule& s = rule(add);
            if (!pick && zb->*s.points < s.maxPoints) pick = &s;
        }
        const int32_t spent = zb->yiyongJinengdian;
        if (!pick || !tap(pick->handler) || zb->yiyongJinengdian == spent) break;
    }
    tap("JinengFanhui");
}

// True when it opened the shop (which holds the game while it is open).
bool ActivePlayer::shop() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    const int32_t reserve = 1000 + 100 * zb->zhuanshengcishu1;
    const bool wingman = zb->direndengji >= ZidanButton::kWingmanLevel && zb->isLiaojipanduan < 2 &&
                         zb->lvbaoshi >= ZidanButton::kWingmanPrice + reserve;
    const bool wingmanUp = zb->isLiaojipanduan >= 2 && zb->lvbaoshi >= ZidanButton::kWingmanUpgradePrice + reserve;
    const bool circle = zb->isLingquMofazhen < 1;
    const bool trade = zb->shadishu >= kKillTrade;
    if (!(wingman || wingmanUp || circle || trade) || !tap("shangdianbut")) return false;
    shopAt_ = now_;
    if (circle) tap("mofazhenlingqubt");
    if (wingman) tap("mailiaojibt");
    else if (wingmanUp) tap("qianghualiaojibt");
    if (trade && shown("goumai")) {
        tap("mai1_bt");
        tap("mai2");
    }
    if (shown("goumai")) tap("shangdianfanhuiBut");
    return true;
}

void ActivePlayer::buyUpgrades() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    for (int i = 0; i < kMaxUpgradePresses; ++i) {
        const ShuaXin* sx = ShuaXin::shuaxindanli();
        const FaSheQi* fs = FaSheQi::fasheqidanli();
        const std::pair<const char*, int64_t> cards[] = {
            {"zidan02", zb->zidanshanghaihuafei},
            {"bt01", sx ? sx->shuadihuafei : -1},
            {"bt03", fs ? fs->zisuhuafei : -1},
        };
        const char* pick = nullptr;
        int64_t price = 0;
        for (const auto& [name, cost] : cards)
            if (cost >= 0 && cost <= zb->jinbishu && (!pick || cost < price) && shown(name)) pick = name, price = cost;
        const int32_t coins = zb->jinbishu;
        if (!pick || !tap(pick) || zb->jinbishu == coins) return;
    }
}

void ActivePlayer::report(std::ostream& out) const {
    std::string pressed;
    for (const auto& [name, reach] : reach_)
        if (reach.pressed > 0) pressed += (pressed.empty() ? "" : ", ") + name + " " + std::to_string(reach.pressed);
    out << "active player pressed: " << (pressed.empty() ? "nothing" : pressed) << '\n';
    for (const auto& [name, reach] : reach_)
        if (reach.pressed == 0)
            out << "active player never reached: " << name << " (" << reach.why << ", wanted " << reach.wanted
                << " times)\n";
}

}  // namespace app
