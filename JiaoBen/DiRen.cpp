/*
 * Drives one enemy from its first hit points to its death. Bullet, wingman and circle hits lower
 * hp as they are reported, while a laser only sets isJiguang, which onUpdate turns into hits on a
 * timer. onUpdate also moves the enemy, redraws its bar and is the one place that notices death,
 * paying through ZidanButton before it calls Die. The static functions hold the rules by level,
 * and the level is read afresh from ZidanButton wherever it is needed.
 */
#include "JiaoBen/DiRen.h"

#include <cmath>

#include "JiaoBen/Direnkouxuetanchuang.h"
#include "JiaoBen/YinXiao.h"
#include "platform/core/Numbers.h"
#include "JiaoBen/Player.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/ZidanButton.h"
#include "JiaoBen/SaveKeys.h"

using cundang::Cun;

eng::LiveInstance<DiRen> DiRen::_diren;

// The halving is in whole numbers: level 9 gives 27, level 10 gives 55, level 11 gives 121 / 2 =
// 60, plus 5 = 65. The square wraps from level 46341.
int32_t DiRen::hitPointsForLevel(int32_t d) {
    if (d <= 9) return eng::wrapMul(d, 3);
    return eng::wrapAdd(eng::wrapMul(d, d) / 2, 5);
}

float DiRen::bulletMultiplier(int32_t d) {
    if (d <= 500) return 1;
    // The division is in whole numbers, so levels 501 to 999 keep the multiplier 1 and level 1000
    // alone gets 0.5.
    if (d <= 1000) return 1 - 0.5f * static_cast<float>((d - 500) / 500);
    if (d <= 2000) return 0.4f;
    if (d <= 3000) return 0.3f;
    if (d <= 4000) return 0.2f;
    if (d <= 5000) return 0.1f;
    return static_cast<float>(250 / d);  // whole-number quotient: 0
}

float DiRen::circleMultiplier(int32_t d) {
    if (d <= 500) return 0.5f;
    if (d <= 1000) return 0.3f;
    if (d <= 2000) return 0.2f;
    if (d <= 3000) return 0.1f;
    if (d <= 5000) return 0.05f;
    // This quotient is 0 too. A circle hit has no flat bonuses, so above level 5000 it takes
    // nothing off, while bullets still deal theirs.
    return static_cast<float>(250 / d);
}

float DiRen::speedForLevel(int32_t d) {
    if (d <= 1000) return 45;
    if (d <= 1500) return 55;
    if (d <= 2000) return 65;
    if (d <= 2500) return 75;
    if (d <= 3500) return 85;
    if (d <= 4500) return 95;
    if (d <= 5500) return 105;
    return 115;
}

int32_t DiRen::stageForLevel(int32_t d) {
    if (d < 10) return 0;
    if (d <= 29) return 1;
    if (d <= 59) return 2;
    if (d <= 89) return 3;
    if (d <= 119) return 4;
    if (d <= 149) return 5;
    return 6;
}

// With hp1 50000, an hp of 2500 is formatted as 0.25 and keeps the unit 万.
std::string DiRen::hpText(float hp, float hp1) {
    // The unit follows the maximum, so a wounded strong enemy keeps its unit.
    if (hp1 < 10000) return eng::formatF2(hp);
    if (hp1 < 100000000) return eng::formatF2(hp / 10000.0f) + "万";
    return eng::formatF2(hp / 1000000.0f / 100.0f) + "亿";
}

void DiRen::onCreate() { _diren = this; }

void DiRen::onStart() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    // The level is taken once for the hit points. If it changes later, the speed and the damage
    // multipliers follow, but hp1 does not.
    int32_t d = zb ? zb->direndengji : 1;
    hp = hp1 = static_cast<float>(hitPointsForLevel(d));
}

void DiRen::showDamage(float amount) {
    yinxiao::bofang(yinxiao::Jizhong);
    if (!kouxueliangwuti) return;
    Direnkouxuetanchuang* popup =
        engine().instantiate(kouxueliangwuti, transform().position()).getComponent<Direnkouxuetanchuang>();
    if (!popup) return;
    popup->kouxueliang = amount;
    popup->Kouxue();
}

void DiRen::direnkouxue() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    if (!zb) return;
    // Each term is taken off on its own, in this order, as the damage is summed.
    const float terms[] = {
        bulletMultiplier(zb->direndengji) * zb->zidanshanghai,
        static_cast<float>(eng::wrapMul(1000, zb->zhuanshengcishu1)),
        static_cast<float>(zb->zhuanshengshanghai),
        static_cast<float>(zb->zhuanshengzhenshang),
        static_cast<float>(eng::wrapMul(1000, zb->zhenshangcishu1000)),
        static_cast<float>(zb->zhenshang2000),
    };
    float damage = 0;
    for (float term : terms) {
        damage += term;
        hp -= term;
    }
    showDamage(-damage);
    isJiguang = false;
}

void DiRen::Direnliaojikouxue() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    if (!zb) return;
    int32_t damage = eng::wrapAdd(ZidanButton::kWingmanDamage,
                                  eng::wrapMul(ZidanButton::kWingmanDamageStep, zb->isQiangHualiaoji));
    showDamage(-static_cast<float>(damage));
    hp -= static_cast<float>(damage);
}

void DiRen::DirenMofazhenkouxue() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    if (!zb) return;
    float m = circleMultiplier(zb->direndengji);
    showDamage(zb->zidanshanghai * -m);
    hp -= zb->zidanshanghai * m;
}

void DiRen::jiguangshadi() {
    // The sound must come before the hit, because direnkouxue clears isJiguang. Weapon 3 is left
    // out here; FaSheQi already plays its sound on firing.
    if (ZidanButton* zb = ZidanButton::zidanbuttondanli(); zb && isJiguang && zb->wuqi != 3) yinxiao::kaihuo(zb->wuqi);
    if (isJiguang) direnkouxue();
}

void DiRen::zengjiabaoshi() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    if (!zb) return;
    // The count sets both rewards. With a = 10, k is 2 and b is 3, so the gems grow by
    // ziyuanbeishu + jinengbaoshi + 2 and playZongHp by 13.
    int32_t a = zb->zhuanshengcishu1;
    int32_t k, b;
    if (a <= 5) k = 1, b = 1;
    else if (a <= 20) k = 2, b = 3;
    else if (a <= 30) k = 3, b = 6;
    else k = 4, b = 10;
    zb->lvbaoshi = eng::wrapAdd(zb->lvbaoshi, eng::wrapAdd(eng::wrapAdd(zb->ziyuanbeishu, zb->jinengbaoshi), k));
    yinxiao::bofang(yinxiao::Baoshi);
    if (Player* p = Player::player()) p->playZongHp = eng::wrapAdd(p->playZongHp, eng::wrapAdd(a, b));
}

void DiRen::Die() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    int32_t d = zb ? zb->direndengji : 1;
    eng::Vec3 at = transform().position();
    int32_t band = stageForLevel(d);
    if (zb) {
        // Below level 10 each kill sets the unlocked stage back to 0. Otherwise a kill can only
        // raise it: a level 45 enemy, band 2, leaves a stage of 3 alone.
        if (band == 0) {
            zb->zhuan = 0;
            cundang::write(eng::storeOf(engine()), Cun::zhuan, zb->zhuan);
        } else if (zb->zhuan < band) {
            zb->zhuan = band;
            cundang::write(eng::storeOf(engine()), Cun::zhuan, zb->zhuan);
        }
    }
    // A higher band narrows the range of the draw and makes the 20 likelier. The gems are paid
    // even when no pickup template is set.
    if (band > 0 && engine().random().rangeInt(band, 21) == 20) {
        if (lvbaoshi) engine().instantiate(lvbaoshi, at);
        zengjiabaoshi();
    }
    if (boom) engine().instantiate(boom, at);
    yinxiao::bofang(yinxiao::Jisha);
    engine().destroy(gameObject());
}

void DiRen::onUpdate() {
    const float dt = engine().time().deltaTime;
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    const int32_t d = zb ? zb->direndengji : 1;

    t2 += dt;

    if (hp > hp1) hp = hp1;
    bili = hp1 > 0 ? 0.5f / hp1 * hp : 0.0f;  // an enemy of a level below 1 has no bar
    if (eng::GameObject* bar = xuetiao.get()) bar->transform().localScale = {bili, 0.06f, 1};

    Player* p = Player::player();
    eng::GameObject* craft = p ? &p->gameObject() : nullptr;
    player = craft;
    t1 += dt;

    if (p && p->isdie) {
        speed1 = 0;
    } else {
        float c = d <= 9 ? 0.5f : d <= 29 ? 0.6f : 0.7f;
        // In a steady cycle the enemy walks at factor c for two seconds and at full speed for one,
        // then t1 restarts. At level 1200 that is 55 * 0.7 = 38.5, then 55.
        if (t1 >= 2) {
            speed1 = 1;
            if (t1 >= 3) {
                speed1 = c;
                t1 = 0;
            }
        }
    }

    if (craft) transform().setPosition(eng::moveTowards2D(transform().position(), craft->transform().position(), speed * speed1 * dt));

    speed = speedForLevel(d);

    // Without ZidanButton nobody can be paid, so the enemy stays even at zero hit points. The rest
    // of this update still runs after Die.
    if (hp <= 0 && zb) {
        zb->isdirensiwang = true;
        zb->zengjiaziyuan();
        Die();
    }

    // The shown values start as NaN, which differs from every number, so the first update always
    // passes this test.
    if (xuetiao && (hp != shownHp_ || hp1 != shownHp1_)) {
        if (eng::WorldText* label = hpxianshi.get()) label->text = hpText(hp, hp1);
        shownHp_ = hp;
        shownHp1_ = hp1;
    }

    t += dt;
    if (t >= 0.04f && zb) {
        int32_t w = zb->wuqi;
        if (w == 2 || w == 3 || w == 6) {
            // The reset value sets the pace: weapon 2 waits 0.05 between hits, weapon 3 0.04 and
            // weapon 6 0.048. Under other weapons t keeps growing, so a switch to one of these can
            // hit at once.
            t = w == 2 ? -0.01f : w == 3 ? 0.0f : -0.008f;
            jiguangshadi();
        }
    }
}

void DiRen::onContactBegin(eng::GameObject& other) {
    if (other.compareTag("zidan")) direnkouxue();
    else if (other.compareTag("liaoji")) Direnliaojikouxue();
}

void DiRen::onOverlapStay(eng::GameObject& other) {
    if (other.compareTag("jiguang") || other.compareTag("ziyan")) {
        isJiguang = true;
    } else if (other.compareTag("mofazhen")) {
        // t2 belongs to the enemy, so several circles together still hit once per 1.5 seconds. It
        // starts at 0, which also spares a new enemy for that long.
        if (t2 >= 1.5f) {
            DirenMofazhenkouxue();
            t2 = 0;
        }
    }
}

void DiRen::onOverlapEnd(eng::GameObject& other) {
    if (other.compareTag("jiguang") || other.compareTag("ziyan")) isJiguang = false;
}

const eng::ClassInfo& DiRen::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<DiRen>("DiRen", {{"direnkouxue", &DiRen::direnkouxue},
                                                                      {"Direnliaojikouxue", &DiRen::Direnliaojikouxue},
                                                                      {"DirenMofazhenkouxue", &DiRen::DirenMofazhenkouxue},
                                                                      {"jiguangshadi", &DiRen::jiguangshadi},
                                                                      {"Die", &DiRen::Die},
                                                                      {"zengjiabaoshi", &DiRen::zengjiabaoshi}});
    return info;
}
