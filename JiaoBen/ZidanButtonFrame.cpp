// The manager's frame loop, its 0.1-second tick, the labels and the small
// handlers of the main screen.
#include "JiaoBen/ZidanButton.h"

#include <cstdint>

#include "JiaoBen/FaSheQi.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/ShuaXinXX.h"
#include "JiaoBen/YinXiao.h"
#include "JiaoBen/ZidanButtonParts.h"
#include "platform/core/Numbers.h"
#include "platform/draw/Drawables.h"
#include "platform/store/Store.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/SaveKeys.h"

using cundang::Cun;

using namespace zidanbutton_detail;

// ---------------------------------------------------------------- fixed step

void ZidanButton::onFixedUpdate() { runResourceMultiplier(); }

// Counts the bonus time time4 down and derives the resource factor from what is left after the
// step: above 1200 gives 4, above 600 gives 3, above 1 gives 2, else 1. With 700 left the factor
// is 3; it drops to 2 once 600 is reached.
void ZidanButton::runResourceMultiplier() {
    const float step = engine().time().deltaTime;
    if (time4 > 0) {
        isshuangbei = true;
    } else if (!isshuangbei) {
        // With no time left and the flag already down there is nothing to settle, so time5 stands
        // still as well and ziyuanbeishu keeps its last value.
        return;
    }
    time4 -= step;
    if (time4 > 1200) {
        ziyuanbeishu = 4;
    } else if (time4 > 600) {
        ziyuanbeishu = 3;
    } else if (time4 > 1) {
        ziyuanbeishu = 2;
        isshuangbei = true;
    } else {
        ziyuanbeishu = 1;
        // Clearing the flag here is what lets later steps return early once time4 has run out.
        // During the last second the test at the top raises it again each step, and the factor is
        // already 1.
        isshuangbei = false;
    }
    // While a bonus runs, a video is requested about every twenty seconds; shenqingshipin ignores
    // the request if one is already held.
    time5 += step;
    if (time5 > 20) {
        time5 = 0;
        shenqingshipin();
    }
}

// ---------------------------------------------------------------- frame

void ZidanButton::onUpdate() {
    // The order matters in places: capDamageUpgrade comes before runTick so the tick multiplies a
    // capped base, and clampCoins comes last so it also covers coins changed by the tick's
    // automatic purchases.
    runSupporterCooldown();
    runMultiplierCooldown();
    runGemTrickle();
    showWingmenAndMagicCircle();
    capRecreationDamage();
    refreshSpawnAndFireButtons();
    capDamageUpgrade();
    runPeriodicSave();
    runTick();
    runEnemyLevelOverlay();
    wenbenXS();
    clampCoins();
}

void ZidanButton::runSupporterCooldown() {
    // Counts by the fixed-step setting, once per frame, so it keeps running
    // while the shop has the game paused.
    time6 -= engine().time().fixedDeltaTime;
    if (time6 >= 0) {
        show(zichizuozhesuo, true);
        // The remaining time is stored each frame until it turns negative, so the last row written
        // holds the final non-negative remainder.
        cundang::write(eng::storeOf(engine()), Cun::time6, time6);
    } else {
        show(zichizuozhesuo, false);
    }
}

// shuangbeishijian sets time7 to 10, which keeps the lock up for ten seconds of frame time. The
// counter then runs on below zero, which simply means unlocked.
void ZidanButton::runMultiplierCooldown() {
    time7 -= engine().time().deltaTime;
    show(shuangbeijiangesuo, time7 >= 0);
}

// Pays gems once per second while the spawner's isBoss is set, which kaishiBUT does. Each payment
// equals the resource factor, so factor 3 gives 3 gems a second, and the same amount goes into the
// running total on the label.
void ZidanButton::runGemTrickle() {
    ShuaXin* s = ShuaXin::shuaxindanli();
    if (!s || !s->isBoss) return;
    baoshitime += engine().time().deltaTime;
    if (baoshitime >= 1) {
        // The sum restarts at zero instead of keeping the excess, so one long frame pays once, not
        // several times.
        baoshitime = 0;
        lvbaoshi = eng::wrapAdd(lvbaoshi, ziyuanbeishu);
        zongzaixianbaoshi = eng::wrapAdd(zongzaixianbaoshi, ziyuanbeishu);
        setText(meimiaobaoshitext, "本次累计获得：" + num(zongzaixianbaoshi));
    }
}

void ZidanButton::showWingmenAndMagicCircle() {
    show(mailiaojibt, isLiaojipanduan < 2);
    // Owning wingmen is not enough: the enemy level must be high enough too. A rebirth lowers
    // direndengji and can hide both, while the count in isLiaojipanduan stays and brings them back
    // later.
    if (direndengji >= kWingmanLevel) {
        show(liaoji1, isLiaojipanduan >= 1);
        show(liaoji2, isLiaojipanduan >= 2);
    } else {
        show(liaoji1, false);
        show(liaoji2, false);
    }

    show(mofazhensuo, guankancishu < 1);
    const bool claimed = isLingquMofazhen >= 1;
    show(mofazhenlingqubt, !claimed);
    show(mofazhen, claimed);
    // The circle grows with the player's level: level 30 gives 1.0 and level 89 about 1.98. From
    // level 90 it stays at 2.0, which is what the formula gives at 90, so there is no jump.
    const float s = playDengji <= 89 ? static_cast<float>(playDengji) / 60.0f + 0.5f : 2.0f;
    setScale(mofazhen, {s, s, 0});
}

void ZidanButton::capRecreationDamage() {
    // Up to the ceiling the bonus is rebuilt from the re-creation count every frame, not
    // accumulated: 12 re-creations give 360. wenbenXS adds it to the total it shows.
    zhuanshengshanghai = zhuanshengshanghai > 999999998 ? 999999999 : eng::wrapMul(30, zhuanshengcishu);
}

void ZidanButton::refreshSpawnAndFireButtons() {
    if (ShuaXin* s = ShuaXin::shuaxindanli()) {
        // Above the floor the labels follow the spawner's current interval and price. At the floor
        // bt01 is swapped for b01, and nothing in this method swaps them back.
        if (static_cast<double>(s->shuadijiange) > ShuaXin::kIntervalFloor) {
            setText(shuaxinsudutext, "速度:" + eng::formatGeneral(s->shuadijiange));
            setText(shuaxinhuafeitext, "花费:" + num(s->shuadihuafei));
        } else {
            show(bt01, false);
            show(b01, true);
        }
    }
    if (FaSheQi* f = FaSheQi::fasheqidanli()) {
        if (static_cast<double>(f->fashejiange) > FaSheQi::kIntervalFloor) {
            // This one label decides for both: without it the fire-rate label is not refreshed
            // either.
            if (zidanhuafeitext) {
                setText(zidanhuafeitext, "花费:" + num(f->zisuhuafei));
                setText(fashesudutext, "速度:" + eng::formatRounded2(f->fashejiange));
            }
        } else {
            show(bt03, false);
            show(b03, true);
        }
    }
}

void ZidanButton::capDamageUpgrade() {
    if (zidanshanghaihuafei > 500000000) zidanshanghaihuafei = 500000000;
    // This caps only the base. The effective damage can be higher, since updateEffectiveDamage
    // multiplies it by the skill factor: 1e9 with five attack points gives 2e9.
    if (zidanshanghaiZhuanhuan >= 1e9f) zidanshanghaiZhuanhuan = 1e9f;
}

void ZidanButton::runPeriodicSave() {
    time2 += engine().time().deltaTime;
    // Progress that no other method writes at once can be up to about two seconds old in the
    // store.
    if (time2 > 2) {
        time2 = 0;
        savePeriodicKeys();
    }
}

// The engine commits the store once at the end of the frame, so the
// periodic rows land together.
void ZidanButton::savePeriodicKeys() { cundang::writePeriodic(eng::storeOf(engine()), *this); }

void ZidanButton::runTick() {
    time += engine().time().deltaTime;
    if (!(time > 0.1f)) return;
    // Leftover time is dropped, so a 0.35-second frame runs one tick, not three. Steps that act
    // once per tick, such as levelUpPlayer, therefore never catch up in a burst.
    time = 0;

    // Uses the attack factor from the previous refresh, because JinengGongnengUpdate runs after
    // it; a newly spent point normally reaches the damage one tick later.
    updateEffectiveDamage();
    JinengGongnengUpdate();
    showExperienceBar();
    hideSkillPanelWhenDead();
    // Must stay ahead of updateSkillPoints so that the point earned by a new level can be spent
    // from the same tick on.
    levelUpPlayer();
    updateSkillPoints();
    capEnemyLevel();
    raiseEnemyLevelByKills();
    showEnemyLevelLockWhileAuto();
    updateShopUnlock();
    updateRecreationAndMultiplierLocks();
    // Runs after raiseEnemyLevelByKills, so a level gained by kills in this tick is still held
    // below the re-creation ceiling.
    gateEnemyLevelByRecreations();
    showRecreationCostLabels();
    updateWeaponLocks();
    showRebirthLabels();
    updateEnhancementButtons();
    // Sets the flags that updateCannons reads next; in the other order the cannons would lag a
    // weapon change by one tick.
    updateNormalRoundsAndCannonFlags();
    updateCannons();
    updateLaser();
    updateBlade();
    updateLightning();
    updateWeaponMenus();
    showRecreationCounts();
    buyUpgradesAutomatically();
}

// Shows the elapsed seconds and closes the overlay after five. While isguaiwuzidongshengji is on,
// showEnemyLevelLockWhileAuto opens it again on the next tick, so the count starts over.
void ZidanButton::runEnemyLevelOverlay() {
    if (!isguaishengji) return;
    time1 += engine().time().deltaTime;
    setText(dengjisuotext, eng::formatSecondsInt(time1));
    if (time1 >= 5) {
        isguaishengji = false;
        show(guaiwudengjisuo, false);
        time1 = 0;
    }
}

void ZidanButton::clampCoins() {
    // A sum that wrapped below zero becomes 0 instead of a debt. The upper limit also leaves
    // headroom in the int: 999999999 plus the 100000000 of ceshi still fits and is cut back here.
    if (jinbishu < 0) jinbishu = 0;
    if (jinbishu > 999999999) jinbishu = 999999999;
}

// ---------------------------------------------------------------- tick steps

void ZidanButton::updateEffectiveDamage() { zidanshanghai = zidanshanghaiZhuanhuan * jinenggongji; }

// All skill effects are derived from the point counts, so resetting the points is enough to undo
// them on the next refresh. Three coin points give a factor of 2.5, five attack points a factor of
// 2.0.
void ZidanButton::JinengGongnengUpdate() {
    jinengjinbi = 1.0f + 0.5f * static_cast<float>(jinengjinbidianshu);
    jinengjingyan = 1.0f + 0.5f * static_cast<float>(jinengjingyandianshu);
    jinenggongji = 1.0f + 0.2f * static_cast<float>(jinenggongjidianshu);
    jinengshaguai = jinengshaguaidianshu;
    jinengbaoshi = jinengbaoshidianshu;
    jinengxixue = eng::wrapMul(10, jinengxixuedianshu);
    // Three points give 300, which zhuanshengbaocun uses as the most enemy level to keep: level
    // 450 falls to 300, while level 300 only drops to 299.
    jinengzhuanshengbaoliu = eng::wrapMul(100, jinengzhuanshengbaoliudianshu);
    jinengsiwangbaoliu = eng::wrapMul(100, jinengsiwangbaoliudianshu);
}

void ZidanButton::showExperienceBar() {
    if (eng::Image* bar = jingyantiao.get()) bar->setFillAmount(playJingyan);
}

void ZidanButton::hideSkillPanelWhenDead() {
    if (Player* p = Player::player(); p && p->playHp < 0) show(jinengmianbanwuti, false);
}

void ZidanButton::levelUpPlayer() {
    if (playJingyan >= 1) {
        // Subtracting one keeps the surplus: 2.4 becomes 1.4 now and 0.4 on the next tick, with
        // one level and one sound each time.
        playJingyan -= 1;
        playDengji = eng::wrapAdd(playDengji, 1);
        yinxiao::bofang(yinxiao::Shengji);
        engine().log().info("等级" + num(playDengji));
    }
}

void ZidanButton::updateSkillPoints() {
    zongJinengdian = playDengji;
    // One point per level, less those spent: level 12 with 5 spent leaves 7. Being derived, the
    // free count needs no row of its own; setting yiyongJinengdian to zero returns every point.
    xianyouJinengdian = eng::wrapSub(playDengji, yiyongJinengdian);
}

void ZidanButton::capEnemyLevel() {
    if (direndengji > 15000) {
        direndengji = 15000;
        toast("您暂时毕业了，没有再高级了");
    }
}

void ZidanButton::raiseEnemyLevelByKills() {
    if (direndengji < 1) direndengji = 1;
    // From level 150 on, guankancishu lowers the kills needed per level. With a value of 3, level
    // 149 needs 20, level 150 needs 32, level 500 needs 31 and level 1000 needs 30.
    const int32_t g = guankancishu;
    if (direndengji < 150) {
        guaiwuzidongshengji = 20;
    } else if (direndengji < 500) {
        guaiwuzidongshengji = eng::wrapSub(35, g);
    } else if (direndengji < 1000) {
        guaiwuzidongshengji = eng::wrapSub(34, g);
    } else {
        guaiwuzidongshengji = eng::wrapSub(33, g);
    }
    if (siwangshengji >= guaiwuzidongshengji) {
        // The flag goes up before zidan04 is called, and the kill count restarts afterwards. Kills
        // beyond the threshold are not carried over.
        iszidongshengjidirendengjigoushu = true;
        zidan04();
        siwangshengji = 0;
    }
}

void ZidanButton::showEnemyLevelLockWhileAuto() {
    if (isguaiwuzidongshengji) {
        isguaishengji = true;
        show(guaiwudengjisuo, true);
    }
}

void ZidanButton::updateShopUnlock() {
    ShuaXin* s = ShuaXin::shuaxindanli();
    // Recomputed each tick, so the shop shuts again if the spawner is gone or its isBoss falls.
    // wenbenXS draws the lock from the same flag.
    shangdian = shadishu >= kShopKills && s && s->isBoss;
}

void ZidanButton::updateRecreationAndMultiplierLocks() {
    const int32_t c = zhuanshengcishu;
    // These locks are only taken away here; zhuanshengBT1 puts them back after a rebirth attempt
    // that gets past its first check.
    if (c >= recreationsForRebirth()) {
        show(zhuanshengsuo1, false);
        show(zhuanshengsuo, false);
        show(zhuanshengbut, false);
    }
    // One grant adds 600, so the lock appears once more than four grants' worth of time is banked
    // and lifts when it has run down to 2400.
    show(shuangbeisuo, time4 > 2400);
    // Stage and count must be in step: with two re-creations only stage 3 lifts the lock. Enemy
    // level 150 lifts it whatever the stage.
    if ((zhuan >= 1 && zhuan <= 6 && zhuan == eng::wrapAdd(c, 1)) || direndengji >= 150) show(zhuanshengsuo, false);
}

void ZidanButton::gateEnemyLevelByRecreations() {
    // Until five re-creations, each one lifts the ceiling by thirty levels.
    if (zhuanshengcishu < 0 || zhuanshengcishu > 4) return;
    const int32_t ceiling = 29 + 30 * zhuanshengcishu;
    if (direndengji >= ceiling) {
        // The level rests one below the ceiling, so the message appears only when something pushes
        // it up again. With no re-creation the ceiling is 29 and the level is held at 28; with two
        // it is 89 and 88.
        direndengji = ceiling - 1;
        toast("再造后才能继续提升怪等级！");
    }
}

void ZidanButton::showRecreationCostLabels() {
    // After three re-creations the labels read 4 coins and 400 gems. zhuanshengBT charges stages 1
    // to 5 by stage number, which gives the same price when the stage is one above the count.
    setText(xuyaojinbitext, "需要金币:" + num(eng::wrapAdd(zhuanshengcishu, 1)));
    setText(xuyaobaoshitext, "需要宝石:" + num(recreationGemPrice(zhuanshengcishu)));
}

void ZidanButton::updateWeaponLocks() {
    const int32_t r = zhuanshengcishu1;
    const int32_t g = guankancishu;
    // The first argument is the weapon's number as held in wuqi: updateLaser tests for 2,
    // updateBlade for 3 and updateLightning for 6. The second is the rebirth count, not the
    // re-creation count.
    show(jiguangsuo, weaponLocked(2, r, g));
    show(ziyansuo, weaponLocked(3, r, g));
    show(baoliesuo, weaponLocked(4, r, g));
    show(xuanfengsuo, weaponLocked(5, r, g));
    show(shandiansuo, weaponLocked(6, r, g));
}

int32_t ZidanButton::recreationsForRebirth() const {
    // Each rebirth asks for two more re-creations than the one before: 2 for the first, 8 after
    // three rebirths. The lock test and the label both call this, so they agree.
    return eng::wrapAdd(eng::wrapMul(2, zhuanshengcishu1), 2);
}

void ZidanButton::showRebirthLabels() {
    if (zhuanshengguaiwu <= 150) setText(zhuanshengtishitext, "需要打败" + num(zhuanshengguaiwu) + "级怪物");
    setText(zhuanshengtishitext1, "需要再造" + num(recreationsForRebirth()));
}

void ZidanButton::updateEnhancementButtons() {
    // A button stays until its own level is bought: level 0 shows all three of a group, level 1
    // hides the first. The group on isqianghua03 has two levels, the others three.
    show(qianghuabt01, isqianghua01 < 1);
    show(qianghuabt001, isqianghua01 < 2);
    show(qianghuabt002, isqianghua01 < 3);
    show(ziyanqianghua01bt, isqianghua02 < 1);
    show(ziyanqianghua02bt, isqianghua02 < 2);
    show(ziyanqianghua03bt, isqianghua02 < 3);
    show(jiguangqianghuabt01, isqianghua03 < 1);
    show(jiguangqianghuabt02, isqianghua03 < 2);
    show(baolieqianghuabt01, isqianghua04 < 1);
    show(baolieqianghuabt02, isqianghua04 < 2);
    show(baolieqianghuabt03, isqianghua04 < 3);
    show(xuanfengqianghuabt01, isqianghua05 < 1);
    show(xuanfengqianghuabt02, isqianghua05 < 2);
    show(xuanfengqianghuabt03, isqianghua05 < 3);
    show(shandianqianghuabt01, isqianghua06 < 1);
    show(shandianqianghuabt02, isqianghua06 < 2);
    show(shandianqianghuabt03, isqianghua06 < 3);
}

// The extra cannons come with re-creations, for normal rounds only.
void ZidanButton::updateNormalRoundsAndCannonFlags() {
    if (wuqi == 1) {
        show(qianghua01, isqianghua01 > 0);
        show(qianghua0001, isqianghua01 > 1);
        show(qianghua0002, isqianghua01 > 2);
        const int32_t c = zhuanshengcishu;
        // The first left cannon's threshold guards the whole group. Below it the flags keep their
        // values; choosing another weapon clears them.
        if (c >= kLeftCannonRecreations[0]) {
            zuopaoboo1 = true;
            zuopaoboo2 = c >= kLeftCannonRecreations[1];
            zuopaoboo3 = c >= kLeftCannonRecreations[2];
            youpaoboo1 = c >= kRightCannonRecreations[0];
            youpaoboo2 = c >= kRightCannonRecreations[1];
            youpaoboo3 = c >= kRightCannonRecreations[2];
        }
    } else {
        show(qianghua01, false);
        show(qianghua0001, false);
        show(qianghua0002, false);
        zuopaoboo1 = zuopaoboo2 = zuopaoboo3 = false;
        youpaoboo1 = youpaoboo2 = youpaoboo3 = false;
    }
}

void ZidanButton::updateCannons() {
    show(zuopao1, zuopaoboo1);
    show(zuopao2, zuopaoboo2);
    show(zuopao3, zuopaoboo3);
    show(youpao1, youpaoboo1);
    show(youpao2, youpaoboo2);
    show(youpao3, youpaoboo3);
}

// The beam shows only while an enemy is in range; its look grows per level.
void ZidanButton::updateLaser() {
    if (wuqi == 2) {
        Player* p = Player::player();
        show(jiguangwuqiwuti, p && p->playPengzhuang);
        // Scales are set outright rather than multiplied, so repeating this every tick does not
        // make the beam grow. Levels above 1 share the last look.
        if (isqianghua03 <= 0) {
            setScale(jiguangqianghua01, {1, 1, 1});
            setScale(liziqianghua01, {2.55f, 1, 2.55f});
        } else if (isqianghua03 == 1) {
            setScale(jiguangqianghua01, {2, 2, 2});
            setScale(liziqianghua01, {5, 1, 5});
        } else {
            setScale(jiguangqianghua01, {3.5f, 2.5f, 2});
            setScale(liziqianghua01, {8.75f, 1, 7});
        }
    } else {
        show(jiguangwuqiwuti, false);
    }
}

void ZidanButton::updateBlade() {
    const bool selected = wuqi == 3;
    // The parts add up: at level 2 the first two show together. Any other weapon hides all three.
    show(ziyanqianghua01, selected && isqianghua02 > 0);
    show(ziyanqianghua02, selected && isqianghua02 > 1);
    show(ziyanqianghua03, selected && isqianghua02 >= 3);
}

void ZidanButton::updateLightning() {
    const bool selected = wuqi == 6;
    show(shandianwuti, selected);
    show(shandianqianghuawuti01, selected && isqianghua06 > 0);
    show(shandianqianghuawuti02, selected && isqianghua06 > 1);
    show(shandianqianghuawuti03, selected && isqianghua06 >= 3);
}

void ZidanButton::updateWeaponMenus() {
    if (anniu == 1) {
        show(wuqixuanzbt, true);
        show(gezhongshengjibt, false);
    } else if (anniu == 2) {
        show(wuqixuanzbt, false);
        show(gezhongshengjibt, true);
    } else if (anniu == 3) {
        show(wuqixuanzbt, false);
        show(gezhongshengjibt, false);
    }
    // An open menu closes by itself; the sum is not reset when the player
    // closes it, so the next menu may close sooner.
    if (anniu == 1 || anniu == 2) {
        time3 += engine().time().deltaTime;
        if (time3 >= 30) {
            time3 = 0;
            // The menus were already set above, so they disappear on the next tick, when the value
            // 3 is read.
            anniu = 3;
        }
    }
}

void ZidanButton::showRecreationCounts() {
    setText(zhuanshengxianshitext, num(zhuanshengcishu));
    setText(zhuanshengxianshitext1, num(zhuanshengcishu1));
}

void ZidanButton::buyUpgradesAutomatically() {
    if (!iszidongshengji) return;
    // Each upgrade is tried at most once per tick, in the fixed order spawn rate, damage, fire
    // rate. The interval tests stop the attempts at the floor; fire rate uses a separate automatic
    // floor here, not the one its button uses.
    if (ShuaXin* s = ShuaXin::shuaxindanli(); s && static_cast<double>(s->shuadijiange) > ShuaXin::kIntervalFloor) zidan01();
    zidan02();
    if (FaSheQi* f = FaSheQi::fasheqidanli(); f && static_cast<double>(f->fashejiange) > kAutoFireRateFloor) zidan03();
}

// ---------------------------------------------------------------- labels

void ZidanButton::wenbenXS() {
    setText(yiyongjinengdianshuText, num(yiyongJinengdian));
    setText(jinengjinbidianshuText, num(jinengjinbidianshu));
    setText(jinengshaguaidianshuText, num(jinengshaguaidianshu));
    setText(jinengbaoshidianshuText, num(jinengbaoshidianshu));
    setText(jinengxixuedianshuText, num(jinengxixuedianshu));
    setText(jinengzhuanshengbaoliudianshuText, num(jinengzhuanshengbaoliudianshu));
    setText(jinengsiwangbaoliudianshuText, num(jinengsiwangbaoliudianshu));
    setText(jinengjingyandianshuText, num(jinengjingyandianshu));
    setText(jinenggongjidianshuText, num(jinenggongjidianshu));
    setText(xianyoujinengdianTEXT, num(xianyouJinengdian));
    setText(playdengjiTEXT, num(playDengji));
    setText(ziyuanbeishuxianshi, num(ziyuanbeishu));
    setText(shuangbeixianshi, eng::formatSecondsInt(time4) + "秒");
    setText(direndengjiText, num(direndengji));
    setText(gongjilitext, "伤害:" + eng::formatF2(zidanshanghai));
    setText(shanghaihuafeitext, "花费:" + num(zidanshanghaihuafei));
    setText(jinbixianshitext, num(jinbishu));
    show(shangdiansuo, !shangdian);
    setText(lvbaoshitextext, num(lvbaoshi));
    // The stored row is the master copy: a change made only to the member is overwritten on the
    // next frame, so code that moves the stage must write the row.
    zhuan = cundang::readInt(eng::storeOf(engine()), Cun::zhuan);
    setText(shadixianshitext, num(shadishu));
    // In units of ten thousand.
    constexpr int32_t wan = 10000;
    // Both constants are divided before the multiplication, which keeps the product small; any
    // part of them below ten thousand would be dropped.
    setText(liaojishanghaiText, "攻击力：" +
                                    num(eng::wrapAdd(eng::wrapMul(kWingmanDamageStep / wan, isQiangHualiaoji),
                                                     kWingmanDamage / wan)) +
                                    "万");
    // Two rebirths and one entry in zhenshangcishu1000 give 3000. Twelve re-creations add 360 and
    // a zhuanshengzhenshang of 1000 brings it to 4360. The sum is local and serves only the label.
    int32_t zhenshang = eng::wrapMul(eng::wrapAdd(zhuanshengcishu1, zhenshangcishu1000), 1000);
    zhenshang = eng::wrapAdd(zhenshang, zhuanshengshanghai);
    zhenshang = eng::wrapAdd(zhenshang, zhuanshengzhenshang);
    zhenshang = eng::wrapAdd(zhenshang, zhenshang2000);
    setText(zhenshangText, num(zhenshang));
    setText(zhichizuozheshijiantext, eng::formatF1(time6) + "秒");
    setText(shuangbeijiangesuotext, eng::formatF1(time7));
}

// ---------------------------------------------------------------- small handlers

void ZidanButton::kaishiBUT() {
    // isBoss is also what starts the gem trickle and allows the shop to open. The collect buttons
    // of the offline window call this too, so it must work without a button press.
    if (ShuaXin* s = ShuaXin::shuaxindanli()) s->isBoss = true;
    show(KaiShiBUT, false);
}

void ZidanButton::shuangbeishijian() {
    isshuangbei = true;
    // Grants stack: with 700 seconds left the total becomes 1300, and the next fixed step raises
    // the factor from 3 to 4.
    time4 += 600;
    time7 = 10;
    shenqingshipin();
}

void ZidanButton::shenqingshipin() {
    // Callers need not check for a loaded video: a request does nothing while one is held.
    if (!rewardVideoAd) {
        LoadRewardVideoAd(false);
        engine().log().info("申请视频");
    }
}

void ZidanButton::ceshi() {
    jinbishu = eng::wrapAdd(jinbishu, 100000000);
    lvbaoshi = eng::wrapAdd(lvbaoshi, 10000);
    shadishu = eng::wrapAdd(shadishu, 10000);
    // From zero this gives factor 2 for about two seconds, then 1 for the last.
    time4 += 3;
}

void ZidanButton::ceshi1() { zhuanshengcishu1 = eng::wrapAdd(zhuanshengcishu1, 100); }

void ZidanButton::cumo() {
    const auto& touches = engine().input().touches;
    if (touches.size() != 1) return;
    const eng::TouchPoint& t = touches.front();
    using Phase = eng::TouchPoint::Phase;
    // Recorded for every single touch, before the phase test, so a finger that has just landed
    // updates it without moving the object.
    m_screenPos = {t.position.x, t.position.y, 0};
    if (t.phase != Phase::Moved && t.phase != Phase::Stationary) return;
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    const eng::Vec3 w = cam->screenToWorld(t.position);
    m_screenPoSTW = {w.x, w.y, 0};
    // Covers a share of the remaining distance equal to the frame time: at 0.02 seconds, 2 percent
    // of the gap. The object eases towards the finger and does not jump.
    const eng::Vec3 d = (m_screenPoSTW - transform().position()) * engine().time().deltaTime;
    // The step is turned by the object's own rotation, so it counts along its local axes; it
    // points straight at the finger only while the object is unrotated.
    transform().translate(transform().rotation().rotate(d));
}

void ZidanButton::shubiao() {
    const eng::InputState& in = engine().input();
    // Testing both states also catches a press that is no longer held. In that case isdianji is
    // set but m_screenPos keeps its old value.
    if (!in.mousePressedThisFrame[0] && !in.mouseDown[0]) return;
    isdianji = true;
    if (in.mouseDown[0]) m_screenPos = {in.mousePosition.x, in.mousePosition.y, 0};
}

void ZidanButton::toast(const std::string& text) {
    if (ShuaXinXX* x = xin.get()) x->tanchuang(text);
}

// Limits each distinct text to one showing per second, for callers that may repeat a message every
// frame. Unscaled time keeps the limit working while the game is paused.
void ZidanButton::tishi(const std::string& text) {
    const double now = engine().time().unscaledTime;
    for (auto& [said, at] : tishiShijian_) {
        if (said != text) continue;
        // A suppressed call leaves the time stamp alone, so a message repeated without pause still
        // appears about once a second instead of being silenced for good.
        if (now - at < 1) return;
        at = now;
        toast(text);
        return;
    }
    // Each new text gets its own entry and none is removed here, so texts with changing numbers
    // would lengthen the list.
    tishiShijian_.emplace_back(text, now);
    toast(text);
}

ZidanButton::Handlers ZidanButton::frameHandlers() {
    // The names are plain strings, so the compiler does not notice if one stops matching its
    // method after a rename.
    return {
        {"kaishiBUT", &ZidanButton::kaishiBUT},
        {"cumo", &ZidanButton::cumo},
        {"shubiao", &ZidanButton::shubiao},
        {"shuangbeishijian", &ZidanButton::shuangbeishijian},
        {"shenqingshipin", &ZidanButton::shenqingshipin},
        {"JinengGongnengUpdate", &ZidanButton::JinengGongnengUpdate},
        {"ceshi", &ZidanButton::ceshi},
        {"ceshi1", &ZidanButton::ceshi1},
        {"wenbenXS", &ZidanButton::wenbenXS},
    };
}
