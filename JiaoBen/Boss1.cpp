/*
 * Runs the boss fight from the saved level to the reward. The level read in onCreate sets the hit
 * points in onStart, so that order matters. Bullets take damage at once, while overlaps with the
 * craft or a laser only raise flags, which onUpdate spends on two timers: one hurts the craft or
 * heals the boss, the other applies laser hits, redraws the bar and checks for death. Death runs
 * Die2 and then zengjiashuaguaishu, which acts only on the flag Die2 leaves.
 */
#include "JiaoBen/Boss1.h"

#include <cmath>

#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/ShuaXinXX.h"
#include "JiaoBen/YinXiao.h"
#include "JiaoBen/ZidanButton.h"
#include "platform/core/Numbers.h"
#include "platform/store/Store.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/SaveKeys.h"

using cundang::Cun;

namespace {

constexpr int32_t kKillReward = 100;
constexpr int32_t kCoinReward = 1000000;
constexpr int32_t kGemReward = 100;
constexpr int32_t kTopLevel = 60;        // above it the level falls back here
constexpr int32_t kAllowanceCap = ShuaXin::kNumCeiling;
constexpr int32_t kAllowanceStep = 2;
// The text spells out the four amounts set above, so a change to a reward or to kAllowanceStep has
// to be made here too.
constexpr const char* kDeathToast = "杀敌数+100，金币+一百万，宝石+100，刷怪量+2";

}  // namespace

// Level 60 gives 120,000,000; from level 1074 on the product no longer fits 32 bits and wraps.
int32_t Boss1::hitPointsForLevel(int32_t x) { return eng::wrapMul(x, 2000000); }

void Boss1::onCreate() { xueliang = cundang::readInt(eng::storeOf(engine()), Cun::xueliang); }

void Boss1::onStart() {
    eng::Engine& e = engine();
    play = Player::player();
    sa = ShuaXin::shuaxindanli();
    bosshp = bosshp1 = static_cast<float>(hitPointsForLevel(xueliang));
}

// Bullets and lasers cost the same. With zidanshanghai 500, zhuanshengcishu1 2 and the other
// bonuses 0, the boss loses 50 + 2000 = 2050. bosshp may drop below zero here; only onUpdate acts
// on that.
void Boss1::Bosskouxue() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    if (!zb) return;
    // Taken off term by term, in single precision, as the enemy's hit is.
    bosshp = bosshp + zb->zidanshanghai * -0.1f;
    bosshp -= static_cast<float>(eng::wrapMul(1000, zb->zhuanshengcishu1));
    bosshp -= static_cast<float>(zb->zhuanshengshanghai);
    bosshp -= static_cast<float>(zb->zhuanshengzhenshang);
    bosshp -= static_cast<float>(eng::wrapMul(1000, zb->zhenshangcishu1000));
    bosshp -= static_cast<float>(zb->zhenshang2000);
    engine().log().info("boss口血了");
}

void Boss1::hitEffect() {
    if (boss1zhongdan) engine().instantiate(boss1zhongdan, transform().position());
}

// Spends the flag, so the next laser hit needs another onOverlapStay first.
void Boss1::jiguangshaboss() {
    if (!isJiguang) return;
    Bosskouxue();
    hitEffect();
    isJiguang = false;
}

void Boss1::Die2() {
    yinxiao::bofang(yinxiao::Bosssiwang);
    eng::Engine& e = engine();
    eng::Vec3 at = transform().position();
    e.destroy(gameObject());
    if (boom) e.instantiate(boom, at);
    if (ZidanButton* zb = ZidanButton::zidanbuttondanli()) {
        zb->shadishu = eng::wrapAdd(zb->shadishu, kKillReward);
        zb->jinbishu = eng::wrapAdd(zb->jinbishu, kCoinReward);
        zb->lvbaoshi = eng::wrapAdd(zb->lvbaoshi, kGemReward);
        zb->benjushadi = eng::wrapAdd(zb->benjushadi, kKillReward);
        zb->benjujinbi = eng::wrapAdd(zb->benjujinbi, kCoinReward);
    }
    if (ShuaXin* s = sa.get()) s->isBoss = true;
    isbosssiwang = true;
    if (ShuaXinXX* toasts = ShuaXinXX::shuaxinxinxi()) toasts->tanchuang(kDeathToast);
}

void Boss1::zengjiashuaguaishu() {
    if (!isbosssiwang) return;
    isbosssiwang = false;
    eng::Store& st = eng::storeOf(engine());
    // At 60 the level still rises to 61, and the next death brings 61 back to 60. The stored value
    // is what a later boss reads in onCreate.
    xueliang = xueliang > kTopLevel ? kTopLevel : eng::wrapAdd(xueliang, 1);
    cundang::write(st, Cun::xueliang, xueliang);
    if (ShuaXin* s = sa.get()) {
        s->Num = s->Num >= kAllowanceCap ? kAllowanceCap : eng::wrapAdd(s->Num, kAllowanceStep);
        cundang::write(st, Cun::guaiwushuliang, s->Num);
    }
}

void Boss1::onUpdate() {
    const float dt = engine().time().deltaTime;
    Player* p = Player::player();
    eng::GameObject* craft = p ? &p->gameObject() : nullptr;
    player = craft;
    if (craft) transform().setPosition(eng::moveTowards2D(transform().position(), craft->transform().position(), speed * dt));

    if (bosshp > bosshp1) bosshp = bosshp1;

    // Touching hurts harder at every tick; left alone the boss heals on every
    // frame once a tick's time has passed.
    time += dt;
    if (time > 0.1f) {
        if (isplay) {
            // Only a touch resets time. After a spell of healing it is still above 0.1, so a new
            // touch hurts at the next update.
            time = 0;
            // The damage grows before it is dealt: at level 3 the ticks take 19, 28, then 37 from
            // the craft.
            n = eng::wrapAdd(n, eng::wrapMul(xueliang, xueliang));
            if (Player* p = play.get()) p->playHp = eng::wrapSub(p->playHp, n);
            isplay = false;
        } else {
            bosshp += static_cast<float>(eng::wrapMul(eng::wrapMul(xueliang, xueliang), 500));
        }
    }

    time1 += dt;
    if (time1 > 0.05f) {
        time1 = 0;
        jiguangshaboss();
        if (eng::GameObject* bar = xuetiao.get()) {
            if (eng::WorldText* label = hpxianshi.get()) label->text = eng::formatGeneral(bosshp);
            // A boss of level 0 or below has no hit points to show a share of.
            float share = bosshp1 > 0 ? 0.5f / bosshp1 * bosshp : 0.0f;
            bar->transform().localScale = {share, 0.06f, 1};
        }
        // Bullets that bring bosshp to zero wait for this tick, and healing in between can lift
        // the boss back above it.
        if (bosshp <= 0) {
            Die2();
            zengjiashuaguaishu();
        }
    }
}

void Boss1::onContactBegin(eng::GameObject& other) {
    if (!other.compareTag("zidan")) return;
    Bosskouxue();
    hitEffect();
}

void Boss1::onOverlapStay(eng::GameObject& other) {
    if (other.compareTag("Player")) {
        if (pengzhuangjuli > 0) {
            eng::Vec3 a = transform().position(), b = other.transform().position();
            float dx = a.x - b.x, dy = a.y - b.y;
            // Squares are compared, which spares a root. With pengzhuangjuli 5, offsets of 3 and 4
            // give 25 >= 25, so exactly at the distance is no touch.
            if (dx * dx + dy * dy >= pengzhuangjuli * pengzhuangjuli) return;
        }
        isplay = true;
    } else if (other.compareTag("jiguang") || other.compareTag("ziyan")) {
        isJiguang = true;
    }
}

void Boss1::onOverlapEnd(eng::GameObject& other) {
    if (other.compareTag("Player")) isplay = false;
    else if (other.compareTag("jiguang") || other.compareTag("ziyan")) isJiguang = false;
}

const eng::ClassInfo& Boss1::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<Boss1>("Boss1", {{"Bosskouxue", &Boss1::Bosskouxue},
                                                                      {"jiguangshaboss", &Boss1::jiguangshaboss},
                                                                      {"Die2", &Boss1::Die2},
                                                                      {"zengjiashuaguaishu", &Boss1::zengjiashuaguaishu}});
    return info;
}
