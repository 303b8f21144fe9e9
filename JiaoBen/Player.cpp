#include "JiaoBen/Player.h"

#include <algorithm>
#include <cmath>

#include "JiaoBen/ShanDian.h"
#include "JiaoBen/ShanDian1.h"
#include "JiaoBen/ShanDian2.h"
#include "JiaoBen/ShanDian3.h"
#include "JiaoBen/YinXiao.h"
#include "platform/core/Numbers.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/ZidanButton.h"
#include "JiaoBen/SaveKeys.h"

using cundang::Cun;

eng::LiveInstance<Player> Player::_player;

namespace {

constexpr int32_t kMaxZongHp = 900000000;

bool isLiveEnemy(const eng::ObjectRef& r) {
    eng::GameObject* o = r.get();
    return o && !o->destroying();
}

float planarDistance(eng::Vec3 a, eng::Vec3 b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Signed angle in degrees from straight up to (dx, dy), about +z, in floats
// throughout: a target almost straight ahead reads as straight ahead.
float headingTo(float dx, float dy) {
    float len = std::sqrt(dx * dx + dy * dy);  // |up| is 1
    if (len < 1e-15f) return 0;
    float c = std::clamp(dy / len, -1.0f, 1.0f);
    float angle = static_cast<float>(eng::portableAcos(static_cast<double>(c))) * eng::kRad2Deg;
    // cross(up, dir).z = -dx: a target to the right turns clockwise.
    return -dx < 0 ? -angle : angle;
}

}  // namespace

void Player::onCreate() { _player = this; }

void Player::onStart() {
    eng::Store& s = eng::storeOf(engine());
    playZongHp = cundang::readInt(s, Cun::playzonghp);
    playHp = cundang::readInt(s, Cun::playhp);
    playXixue = cundang::readInt(s, Cun::playxixue);
}

void Player::playKouxue() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    if (!isplaywudi && zb) playHp = eng::wrapSub(playHp, zb->direndengji);
    if (isplayhpbaocun) cundang::write(eng::storeOf(engine()), Cun::playhp, playHp);
}

void Player::playxixue() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    int32_t bonus = zb ? zb->jinengxixue : 0;
    playHp = eng::wrapAdd(eng::wrapAdd(playXixue, playHp), bonus);
    if (isplayhpbaocun) cundang::write(eng::storeOf(engine()), Cun::playhp, playHp);
}

void Player::dropDeadEnemies() {
    // The physics ends the overlap of a destroyed enemy, but an enemy marked
    // for destruction this frame is still listed until then.
    auto dead = std::remove_if(dr.begin(), dr.end(), [](const eng::ObjectRef& r) { return !isLiveEnemy(r); });
    if (dead != dr.end()) {
        dr.erase(dead, dr.end());
        ++drVersion_;
    }
}

eng::ObjectRef Player::scanNearest() {
    const eng::Time& t = engine().time();
    if (t.inFixedStep && scannedStep_ == step_ && scannedVersion_ == drVersion_ && isLiveEnemy(nearest_))
        return nearest_;
    eng::Vec3 me = transform().position();
    eng::ObjectRef best = dr.front();  // alive: PlayCufaqi dropped a dead front
    float bestDist = planarDistance(me, best->transform().position());
    bool sawDead = false;
    for (const eng::ObjectRef& r : dr) {
        if (!isLiveEnemy(r)) {
            sawDead = true;
            continue;
        }
        float d = planarDistance(me, r->transform().position());
        if (d < bestDist) {  // ties keep the earlier entry
            bestDist = d;
            best = r;
        }
    }
    if (sawDead) dropDeadEnemies();
    nearest_ = best;
    scannedStep_ = t.inFixedStep ? step_ : 0;
    scannedVersion_ = drVersion_;
    return best;
}

void Player::PlayCufaqi() {
    if (!dr.empty() && !isLiveEnemy(dr.front())) dropDeadEnemies();
    diren1 = dr.empty() ? eng::ObjectRef() : dr.front();
    time1 += engine().time().deltaTime;
    if (time1 > 0.1f && !dr.empty()) diren1 = scanNearest();
    eng::GameObject* target = diren1.get();
    if (!target) return;

    eng::Vec3 me = transform().position();
    eng::Vec3 there = target->transform().position();
    eng::Quat wanted = eng::Quat::angleZ(headingTo(there.x - me.x, there.y - me.y));

    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    int32_t wuqi = zb ? zb->wuqi : 1;
    float factor;
    if (wuqi == 1) factor = 0.02f;
    else if (wuqi == 2) factor = 0.002f;
    else factor = 0.03f + static_cast<float>((zb ? zb->zhuanshengcishu1 : 0) / 100);
    transform().setRotation(eng::Quat::slerp(transform().rotation(), wanted, factor));
}

void Player::siwang() {
    if (!isdie) return;
    if (eng::GameObject* panel = sile.get()) panel->setActive(true);
}

void Player::onFixedUpdate() { ++step_; }

void Player::onUpdate() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    if (zb && zb->wuqi == 6) aimLightning();

    // Hit-point ceiling; the life-steal purchase goes away once it is reached.
    if (playZongHp > kMaxZongHp) {
        playZongHp = kMaxZongHp;
        if (zb)
            if (eng::GameObject* b = zb->mai1_bt.get()) b->setActive(false);
    } else if (zb) {
        if (eng::GameObject* b = zb->mai1_bt.get()) b->setActive(true);
    }
    if (playHp > playZongHp) playHp = playZongHp;

    // Zero hit points is still alive.
    if (playHp < 0) {
        isplaywudi = true;
        if (!isdie) yinxiao::bofang(yinxiao::Siwang);
        isdie = true;
    }

    time += engine().time().deltaTime;
    if (time > 0.06f) {
        time = 0;
        siwang();
    }

    // A save with a zero maximum would divide by zero; show an empty bar instead.
    playbili = playZongHp != 0 ? 1.5f / static_cast<float>(playZongHp) * static_cast<float>(playHp) : 0.0f;
    if (eng::GameObject* bar = playXuetiao.get()) bar->transform().localScale = {playbili, 0.17f, 0};
    if (eng::Label* l = playXuexianshi.get()) l->setText(eng::formatInt(playHp));
}

// The chain strikes the nearest enemy, then the 3rd, 5th and 7th to have
// entered the range: one more segment for every two more enemies.
void Player::aimLightning() {
    ShanDianXian* seg[4] = {ShanDian::shandiandanli(), ShanDian1::shandiandanli1(), ShanDian2::shandiandanli2(),
                            ShanDian3::shandiandanli3()};
    eng::Vec3* point[4] = {&direnzuobiao, &direnzuobiao1, &direnzuobiao2, &direnzuobiao3};
    auto light = [&](int i, bool on) {
        if (!seg[i]) return;
        if (eng::GameObject* o = seg[i]->shandianwuqi.get()) o->setActive(on);
        if (eng::LineRenderer* l = seg[i]->lineRenderer.get()) l->enabled = on;
    };
    // Entry i, when it still refers to a live enemy: lights segment `s` on it.
    auto strike = [&](int s, size_t entry) {
        if (entry >= dr.size() || !isLiveEnemy(dr[entry])) return;
        light(s, true);
        *point[s] = dr[entry]->transform().position();
    };
    eng::GameObject* nearest = isLiveEnemy(diren1) ? diren1.get() : nullptr;

    const size_t n = dr.size();
    if (n == 0) {
        for (int i = 0; i < 4; ++i) light(i, false);
        return;
    }
    if (n <= 2) {
        if (!nearest) return;  // the whole row waits for a nearest enemy
        light(0, true);
        for (int i = 1; i < 4; ++i) light(i, false);
        direnzuobiao = nearest->transform().position();
        return;
    }
    light(0, true);
    if (nearest) direnzuobiao = nearest->transform().position();
    // The last lit segment of the row needs its entry; the ones before it
    // are lit whatever their entries (n is past them).
    const int last = n <= 4 ? 1 : n <= 6 ? 2 : 3;
    for (int s = 1; s < last; ++s) {
        light(s, true);
        if (isLiveEnemy(dr[size_t(2 * s)])) *point[s] = dr[size_t(2 * s)]->transform().position();
    }
    strike(last, size_t(2 * last));
    for (int s = last + 1; s < 4; ++s) light(s, false);
}

void Player::onContactStay(eng::GameObject& other) {
    if (!other.compareTag("diren")) return;
    time2 += engine().time().deltaTime;
    if (time2 > 0.05f) {
        time2 = 0;
        playKouxue();
    }
}

void Player::onOverlapBegin(eng::GameObject& other) {
    if (!other.compareTag("diren")) return;
    dr.emplace_back(&other);
    ++drVersion_;
}

void Player::onOverlapStay(eng::GameObject& other) {
    if (!other.compareTag("diren")) return;
    playPengzhuang = true;
    PlayCufaqi();
}

void Player::onOverlapEnd(eng::GameObject& other) {
    if (!other.compareTag("diren")) return;
    playPengzhuang = false;
    eng::ObjectRef gone(&other);
    auto it = std::find(dr.begin(), dr.end(), gone);
    if (it != dr.end()) {
        dr.erase(it);
        ++drVersion_;
    }
}

const eng::ClassInfo& Player::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<Player>("Player", {{"playKouxue", &Player::playKouxue},
                                                                        {"playxixue", &Player::playxixue},
                                                                        {"PlayCufaqi", &Player::PlayCufaqi},
                                                                        {"siwang", &Player::siwang}});
    return info;
}
