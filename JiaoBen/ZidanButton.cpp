#include "JiaoBen/ZidanButton.h"

#include <cstdint>

#include "JiaoBen/FaSheQi.h"
#include "platform/core/Numbers.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/ShuaXinXX.h"
#include "platform/store/Store.h"

eng::Ref<ZidanButton> ZidanButton::_zidanbutton;

ZidanButton* ZidanButton::zidanbuttondanli() {
    if (!_zidanbutton) _zidanbutton = eng::Engine::current()->findComponent<ZidanButton>();
    return _zidanbutton.get();
}

namespace {

// References from the scene are expected to be set; an empty one is skipped
// rather than dereferenced.
void show(const eng::ObjectRef& o, bool active) {
    if (eng::GameObject* g = o.get()) g->setActive(active);
}
void setText(const eng::Ref<eng::Label>& l, std::string text) {
    if (eng::Label* label = l.get()) label->setText(std::move(text));
}
void setScale(const eng::ObjectRef& o, eng::Vec3 s) {
    if (eng::GameObject* g = o.get()) g->transform().localScale = s;
}
std::string num(int32_t v) { return eng::formatInt(v); }

}  // namespace

// ---------------------------------------------------------------- lifecycle

void ZidanButton::onCreate() {
    _zidanbutton = this;
    eng::Engine& e = engine();
    if (eng::GameObject* o = e.find("xinxitanchuang")) xin = o->getComponent<ShuaXinXX>();
    if (eng::GameObject* o = e.find("player")) play = o->getComponent<Player>();
    bo1 = e.find("boss1");
    lixian = e.find("lixian");
    // The advert buttons get their play listener together with the
    // advertising service; until then they carry only what the scene binds.
}

void ZidanButton::onStart() {
    loadSavedState();
    // The first rewarded video is requested here once the advertising
    // service exists.
    if (ShuaXin* s = ShuaXin::shuaxindanli()) s->isBoss = false;
}

void ZidanButton::loadSavedState() {
    eng::Store& st = engine().store();
    guankancishu = st.getInt("guankancishu", 0);
    jinbishu = st.getInt("jin", 100);
    shadishu = st.getInt("shadishu", 0);

    if (FaSheQi* f = FaSheQi::fasheqidanli()) {
        f->zisuhuafei = st.getInt("zisuhuafei", 10);
        f->fashejiange = st.getFloat("fashejiange", 0.5f);
    }
    if (ShuaXin* s = ShuaXin::shuaxindanli()) {
        s->shuadihuafei = st.getInt("shuadihuafei", 500);
        s->shuadijiange = st.getFloat("shuadijiange", 0.2f);
    }

    zidanshanghaihuafei = st.getInt("shanghaihuafei", 4);
    zidanshanghaiZhuanhuan = st.getFloat("shanghai", 2.0f);
    direndengji = st.getInt("direndengji", 1);
    lvbaoshi = st.getInt("lvbaoshi", 5000);
    zhuanshengcishu = st.getInt("zhuanshengcishu", 0);
    zhuanshengcishu1 = st.getInt("zhuanshengcishu1", 0);
    zhuan = st.getInt("zhuan", 0);
    zhuanshengguaiwu = st.getInt("zhuanshengguaiwu", 10);
    wuqi = st.getInt("wuqi", 1);
    gongjidengji = st.getFloat("gongjidengji", 1.0f);
    time4 = st.getFloat("shuangbeishijian", 0.0f);
    isqianghua01 = st.getInt("isqianghua01", 0);
    isqianghua02 = st.getInt("isqianghua02", 0);
    isqianghua03 = st.getInt("isqianghua03", 0);
    isqianghua04 = st.getInt("isqianghua04", 0);
    isqianghua05 = st.getInt("isqianghua05", 0);
    isqianghua06 = st.getInt("isqianghua06", 0);

    // A store without the key starts the player at level 0.
    playDengji = st.getInt("playdengji", 0);
    playJingyan = st.getFloat("playjingyan", 0.0f);

    anniu = 3;
    show(goumai, false);

    jinengjinbidianshu = st.getInt("jinengjinbidianshu", 0);
    jinengshaguaidianshu = st.getInt("jinengshaguaidianshu", 0);
    jinengbaoshidianshu = st.getInt("jinengbaoshidianshu", 0);
    jinengxixuedianshu = st.getInt("jinengxixuedianshu", 0);
    jinengzhuanshengbaoliudianshu = st.getInt("jinengzhuanshengbaoliudianshu", 0);
    jinengsiwangbaoliudianshu = st.getInt("jinengsiwangbaoliudianshu", 0);
    jinengjingyandianshu = st.getInt("jinengjingyandianshu", 0);
    jinenggongjidianshu = st.getInt("jinenggongjidianshu", 0);
    yiyongJinengdian = st.getInt("yiyongjinengdian", 0);
    isLiaojipanduan = st.getInt("isliaojipanduan", isLiaojipanduan);
    isQiangHualiaoji = st.getInt("isqianghualiaoji", isQiangHualiaoji);
    isLingquMofazhen = st.getInt("islingqumofazhen", 0);
    zhenshangcishu1000 = st.getInt("zhenshangcishu1000", zhenshangcishu1000);
    zhenshangcishu2000 = st.getInt("zhenshangcishu2000", zhenshangcishu2000);
    zhenshang2000 = st.getInt("zhenshang2000", zhenshang2000);
    zhuanshengzhenshang = st.getInt("zhuanshengzhenshang", zhuanshengzhenshang);
    time6 = st.getFloat("time6", time6);
}

// ---------------------------------------------------------------- fixed step

void ZidanButton::onFixedUpdate() { runResourceMultiplier(); }

void ZidanButton::runResourceMultiplier() {
    const float step = engine().time().deltaTime;
    if (time4 > 0) {
        isshuangbei = true;
    } else if (!isshuangbei) {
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
        isshuangbei = false;
    }
    time5 += step;
    if (time5 > 20) {
        time5 = 0;
        shenqingshipin();
    }
}

// ---------------------------------------------------------------- frame

void ZidanButton::onUpdate() {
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
        engine().store().setFloat("time6", time6);
    } else {
        show(zichizuozhesuo, false);
    }
}

void ZidanButton::runMultiplierCooldown() {
    time7 -= engine().time().deltaTime;
    show(shuangbeijiangesuo, time7 >= 0);
}

void ZidanButton::runGemTrickle() {
    ShuaXin* s = ShuaXin::shuaxindanli();
    if (!s || !s->isBoss) return;
    baoshitime += engine().time().deltaTime;
    if (baoshitime >= 1) {
        baoshitime = 0;
        lvbaoshi = eng::wrapAdd(lvbaoshi, ziyuanbeishu);
        zongzaixianbaoshi = eng::wrapAdd(zongzaixianbaoshi, ziyuanbeishu);
        setText(meimiaobaoshitext, "本次累计获得：" + num(zongzaixianbaoshi));
    }
}

void ZidanButton::showWingmenAndMagicCircle() {
    show(mailiaojibt, isLiaojipanduan < 2);
    if (direndengji >= 500) {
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
    const float s = playDengji <= 89 ? static_cast<float>(playDengji) / 60.0f + 0.5f : 2.0f;
    setScale(mofazhen, {s, s, 0});
}

void ZidanButton::capRecreationDamage() {
    zhuanshengshanghai = zhuanshengshanghai > 999999998 ? 999999999 : eng::wrapMul(30, zhuanshengcishu);
}

void ZidanButton::refreshSpawnAndFireButtons() {
    if (ShuaXin* s = ShuaXin::shuaxindanli()) {
        if (static_cast<double>(s->shuadijiange) > 0.022) {
            setText(shuaxinsudutext, "速度:" + eng::formatGeneral(s->shuadijiange));
            setText(shuaxinhuafeitext, "花费:" + num(s->shuadihuafei));
        } else {
            show(bt01, false);
            show(b01, true);
        }
    }
    if (FaSheQi* f = FaSheQi::fasheqidanli()) {
        if (static_cast<double>(f->fashejiange) > 0.09) {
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
    if (zidanshanghaiZhuanhuan >= 1e9f) zidanshanghaiZhuanhuan = 1e9f;
}

void ZidanButton::runPeriodicSave() {
    time2 += engine().time().deltaTime;
    if (time2 > 2) {
        time2 = 0;
        savePeriodicKeys();
    }
}

// The engine commits the store once at the end of the frame, so these
// seventeen writes land together.
void ZidanButton::savePeriodicKeys() {
    eng::Store& st = engine().store();
    ShuaXin* s = ShuaXin::shuaxindanli();
    FaSheQi* f = FaSheQi::fasheqidanli();
    Player* p = play.get();
    st.setFloat("shuangbeishijian", time4);
    st.setInt("jin", jinbishu);
    st.setInt("lvbaoshi", lvbaoshi);
    if (s) {
        st.setFloat("shuadijiange", s->shuadijiange);
        st.setInt("shuadihuafei", s->shuadihuafei);
    }
    st.setFloat("shanghai", zidanshanghaiZhuanhuan);
    st.setInt("shanghaihuafei", zidanshanghaihuafei);
    if (f) {
        st.setFloat("fashejiange", f->fashejiange);
        st.setInt("zisuhuafei", f->zisuhuafei);
    }
    st.setInt("direndengji", direndengji);
    if (p) st.setInt("playxixue", p->playXixue);
    st.setInt("shadishu", shadishu);
    if (p) st.setInt("playzonghp", p->playZongHp);
    st.setInt("zhuanshengcishu", zhuanshengcishu);
    st.setInt("zhuanshengcishu1", zhuanshengcishu1);
    st.setFloat("gongjidengji", gongjidengji);
    st.setInt("yiyongjinengdian", yiyongJinengdian);
}

void ZidanButton::runTick() {
    time += engine().time().deltaTime;
    if (!(time > 0.1f)) return;
    time = 0;

    updateEffectiveDamage();
    JinengGongnengUpdate();
    showExperienceBar();
    hideSkillPanelWhenDead();
    levelUpPlayer();
    updateSkillPoints();
    capEnemyLevel();
    raiseEnemyLevelByKills();
    showEnemyLevelLockWhileAuto();
    updateShopUnlock();
    updateRecreationAndMultiplierLocks();
    gateEnemyLevelByRecreations();
    showRecreationCostLabels();
    updateWeaponLocks();
    showRebirthLabels();
    updateEnhancementButtons();
    updateNormalRoundsAndCannonFlags();
    updateCannons();
    updateLaser();
    updateBlade();
    updateLightning();
    updateWeaponMenus();
    showRecreationCounts();
    buyUpgradesAutomatically();
}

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
    if (jinbishu < 0) jinbishu = 0;
    if (jinbishu > 999999999) jinbishu = 999999999;
}

// ---------------------------------------------------------------- tick steps

void ZidanButton::updateEffectiveDamage() { zidanshanghai = zidanshanghaiZhuanhuan * jinenggongji; }

void ZidanButton::JinengGongnengUpdate() {
    jinengjinbi = 1.0f + 0.5f * static_cast<float>(jinengjinbidianshu);
    jinengjingyan = 1.0f + 0.5f * static_cast<float>(jinengjingyandianshu);
    jinenggongji = 1.0f + 0.2f * static_cast<float>(jinenggongjidianshu);
    jinengshaguai = jinengshaguaidianshu;
    jinengbaoshi = jinengbaoshidianshu;
    jinengxixue = eng::wrapMul(10, jinengxixuedianshu);
    jinengzhuanshengbaoliu = eng::wrapMul(100, jinengzhuanshengbaoliudianshu);
    jinengsiwangbaoliu = eng::wrapMul(100, jinengsiwangbaoliudianshu);
}

void ZidanButton::showExperienceBar() {
    if (eng::Image* bar = jingyantiao.get()) bar->setFillAmount(playJingyan);
}

void ZidanButton::hideSkillPanelWhenDead() {
    if (Player* p = play.get(); p && p->playHp < 0) show(jinengmianbanwuti, false);
}

void ZidanButton::levelUpPlayer() {
    if (playJingyan >= 1) {
        playJingyan -= 1;
        playDengji = eng::wrapAdd(playDengji, 1);
        engine().log().info("等级" + num(playDengji));
    }
}

void ZidanButton::updateSkillPoints() {
    zongJinengdian = playDengji;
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
    shangdian = shadishu > 9 && s && s->isBoss;
}

void ZidanButton::updateRecreationAndMultiplierLocks() {
    // The same wrapped number the rebirth label shows.
    const int32_t c = zhuanshengcishu;
    if (c >= eng::wrapAdd(eng::wrapMul(2, zhuanshengcishu1), 2)) {
        show(zhuanshengsuo1, false);
        show(zhuanshengsuo, false);
        show(zhuanshengbut, false);
    }
    show(shuangbeisuo, time4 > 2400);
    if ((zhuan >= 1 && zhuan <= 6 && zhuan == eng::wrapAdd(c, 1)) || direndengji >= 150) show(zhuanshengsuo, false);
}

void ZidanButton::gateEnemyLevelByRecreations() {
    // Until five re-creations, each one lifts the ceiling by thirty levels.
    if (zhuanshengcishu < 0 || zhuanshengcishu > 4) return;
    const int32_t ceiling = 29 + 30 * zhuanshengcishu;
    if (direndengji >= ceiling) {
        direndengji = ceiling - 1;
        toast("再造后才能继续提升怪等级！");
    }
}

void ZidanButton::showRecreationCostLabels() {
    setText(xuyaojinbitext, "需要金币:" + num(eng::wrapAdd(zhuanshengcishu, 1)));
    const int32_t gems = zhuanshengcishu <= 9 ? eng::wrapAdd(eng::wrapMul(100, zhuanshengcishu), 100) : 1000;
    setText(xuyaobaoshitext, "需要宝石:" + num(gems));
}

void ZidanButton::updateWeaponLocks() {
    const int32_t r = zhuanshengcishu1;
    const int32_t g = guankancishu;
    show(ziyansuo, r <= 4 && g < 2);
    show(jiguangsuo, r <= 14 && g < 5);
    show(baoliesuo, r <= 24 && g < 7);
    show(xuanfengsuo, r <= 34 && g < 10);
    show(shandiansuo, r <= 44 && g < 12);
}

void ZidanButton::showRebirthLabels() {
    if (zhuanshengguaiwu <= 150) setText(zhuanshengtishitext, "需要打败" + num(zhuanshengguaiwu) + "级怪物");
    setText(zhuanshengtishitext1, "需要再造" + num(eng::wrapAdd(eng::wrapMul(2, zhuanshengcishu1), 2)));
}

void ZidanButton::updateEnhancementButtons() {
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
        if (c >= 1) {
            zuopaoboo1 = true;
            zuopaoboo2 = c >= 3;
            zuopaoboo3 = c >= 5;
            youpaoboo1 = c >= 2;
            youpaoboo2 = c >= 4;
            youpaoboo3 = c >= 6;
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
        Player* p = play.get();
        show(jiguangwuqiwuti, p && p->playPengzhuang);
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
    if (ShuaXin* s = ShuaXin::shuaxindanli(); s && static_cast<double>(s->shuadijiange) > 0.022) zidan01();
    zidan02();
    if (FaSheQi* f = FaSheQi::fasheqidanli(); f && static_cast<double>(f->fashejiange) > 0.081) zidan03();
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
    zhuan = engine().store().getInt("zhuan", 0);
    setText(shadixianshitext, num(shadishu));
    setText(liaojishanghaiText, "攻击力：" + num(eng::wrapAdd(eng::wrapMul(10, isQiangHualiaoji), 30)) + "万");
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
    if (ShuaXin* s = ShuaXin::shuaxindanli()) s->isBoss = true;
    show(KaiShiBUT, false);
}

void ZidanButton::shuangbeishijian() {
    isshuangbei = true;
    time4 += 600;
    time7 = 10;
    shenqingshipin();
}

void ZidanButton::shenqingshipin() {
    if (!rewardVideoAd) {
        // The portrait video is loaded here once the advertising service exists.
        engine().log().info("申请视频");
    }
}

void ZidanButton::ceshi() {
    jinbishu = eng::wrapAdd(jinbishu, 100000000);
    lvbaoshi = eng::wrapAdd(lvbaoshi, 10000);
    shadishu = eng::wrapAdd(shadishu, 10000);
    time4 += 3;
}

void ZidanButton::ceshi1() { zhuanshengcishu1 = eng::wrapAdd(zhuanshengcishu1, 100); }

void ZidanButton::toast(const std::string& text) {
    if (ShuaXinXX* x = xin.get()) x->tanchuang(text);
}

// ---------------------------------------------------------------- coin upgrades

void ZidanButton::zidan01() {
    ShuaXin* s = ShuaXin::shuaxindanli();
    if (!s) return;
    const int32_t price = s->shuadihuafei;
    if (jinbishu >= price) {
        jinbishu = eng::wrapSub(jinbishu, price);
        s->shuaxinsudu();
        // Other purchases save the coins at once; the upgrade they paid
        // for must be saved with them.
        eng::Store& st = engine().store();
        st.setInt("jin", jinbishu);
        st.setFloat("shuadijiange", s->shuadijiange);
        st.setInt("shuadihuafei", s->shuadihuafei);
    } else if (!iszidongshengji) {
        toast("提示：金币不够了");
    }
}

void ZidanButton::zidan02() {
    const int32_t price = zidanshanghaihuafei;
    bool bought = false;
    if (jinbishu < price) {
        if (!iszidongshengji) toast("提示：金币不够了");
    } else if (zidanshanghaiZhuanhuan < 1e9f) {
        jinbishu = eng::wrapSub(jinbishu, price);
        zhengjia();
        bought = true;
    }
    eng::Store& st = engine().store();
    st.setFloat("shanghai", zidanshanghaiZhuanhuan);
    st.setInt("shanghaihuafei", zidanshanghaihuafei);
    // The damage is saved at once, so the coins paid and the step value go
    // with it: a quit before the next periodic save must not leave a free
    // upgrade or a step value behind its cost.
    if (bought) {
        st.setInt("jin", jinbishu);
        st.setFloat("gongjidengji", gongjidengji);
    }
}

void ZidanButton::zhengjia() {
    if (!(zidanshanghaiZhuanhuan < 1e9f)) {
        iszidongshengji = false;
        toast("伤害最高级了，不能自动了");
        return;
    }
    gongjidengji += 0.2f;
    zidanshanghaihuafei = eng::wrapAdd(zidanshanghaihuafei, eng::wrapAdd(eng::toIntSat(gongjidengji), 2));
    zidanshanghaiZhuanhuan += gongjidengji * 0.5f;
}

void ZidanButton::zidan03() {
    FaSheQi* f = FaSheQi::fasheqidanli();
    if (!f) return;
    const int32_t price = f->zisuhuafei;
    if (jinbishu >= price) {
        jinbishu = eng::wrapSub(jinbishu, price);
        engine().store().setInt("jin", jinbishu);
        f->fashejg();
        // The coins and the new cost are already saved; the interval goes
        // with them, or a quit now would keep the price and lose the upgrade.
        engine().store().setFloat("fashejiange", f->fashejiange);
    } else if (!iszidongshengji) {
        toast("提示：金币不够了");
    }
}

void ZidanButton::zidongbt() {
    const bool wasOn = iszidongshengji;
    iszidongshengji = !wasOn;
    setText(zidongtext, wasOn ? "自动升级:关" : "自动升级:开");
}

void ZidanButton::dianjishengji() {
    direndengji = eng::wrapAdd(direndengji, 1);
    toast("当前怪物等级:" + num(direndengji));
    siwangshengji = 0;
    isguaishengji = true;
    show(guaiwudengjisuo, true);
}

void ZidanButton::zidan05() {
    if (direndengji <= 1) return;
    direndengji -= 1;
    toast("当前怪物等级:" + num(direndengji));
    setText(direndengjiText, num(direndengji));
}

void ZidanButton::guaiwuzidongshengjibt() {
    const bool wasOn = isguaiwuzidongshengji;
    isguaiwuzidongshengji = !wasOn;
    setText(guaiwuzidongshengjitext, wasOn ? "自动升:关" : "自动升:开");
    toast(wasOn ? "关闭自动升怪！" : "打开自动升怪！");
}

void ZidanButton::zidan04() {
    if (!isguaiwuzidongshengji) {
        isguaishengji = true;
        show(guaiwudengjisuo, true);
    }
    if (iszidongshengjidirendengjigoushu) {
        siwangshengji = 0;
        iszidongshengjidirendengjigoushu = false;
        direndengji = eng::wrapAdd(direndengji, 1);
    }
    setText(direndengjiText, num(direndengji));
}

// ---------------------------------------------------------------- kill reward

void ZidanButton::zengjiaziyuan() {
    if (!isdirensiwang) return;
    if (isguaiwuzidongshengji) siwangshengji = eng::wrapAdd(siwangshengji, 1);
    shadishu = eng::wrapAdd(shadishu, eng::wrapAdd(jinengshaguai, 1));

    // Experience: a share of a level that shrinks with the player's level,
    // plus whole levels from high enemy levels.
    const int32_t L = playDengji;
    const int32_t E = direndengji;
    float B = 0.07f;
    int32_t D = 10000;
    if (L <= 9) {
        D = 10000;
    } else if (L <= 19) {
        D = 20000;
    } else if (L <= 29) {
        D = 30000;
    } else if (L <= 39) {
        B = 0.1f, D = 100000;
    } else if (L <= 49) {
        B = 0.1f, D = 50000000;
    } else if (L <= 59) {
        B = 0.1f, D = 200000;
    } else {
        B = 0.1f, D = 50000000;
    }
    const float a = static_cast<float>(eng::wrapAdd(L, 1));
    playJingyan += B / a / a * jinengjingyan + static_cast<float>(E / D);
    eng::Store& st = engine().store();
    st.setFloat("playjingyan", playJingyan);
    st.setInt("playdengji", playDengji);

    // Coins grow with the enemy level in bands, then linearly above 500.
    const int32_t R = zhuanshengcishu1;
    const int32_t M = ziyuanbeishu;
    const float K = jinengjinbi;
    int32_t coins = 0;
    if (E > 500) {
        coins = eng::toIntSat((static_cast<double>(E) * 0.32 + R) * M * static_cast<double>(K));
    } else {
        int32_t base = 140;
        if (E <= 50) {
            base = E;
        } else if (E <= 100) {
            base = 60;
        } else if (E <= 150) {
            base = 100;
        } else if (E <= 300) {
            base = 120;
        }
        coins = eng::toIntSat(K * static_cast<float>(eng::wrapMul(M, eng::wrapAdd(base, R))));
    }
    jinbishu = eng::wrapAdd(jinbishu, coins);
    isdirensiwang = false;
}

// ---------------------------------------------------------------- weapons

void ZidanButton::wuqixuanz() { anniu = 1; }
void ZidanButton::gezhongshengji() { anniu = 2; }
void ZidanButton::wuqifanhui() { anniu = 3; }

void ZidanButton::chooseWeapon(int32_t w) {
    wuqi = w;
    engine().store().setInt("wuqi", wuqi);
}

void ZidanButton::putongwuqi() { chooseWeapon(1); }
void ZidanButton::jiguangwuqi() { chooseWeapon(2); }
void ZidanButton::ziyanwuqi() { chooseWeapon(3); }
void ZidanButton::baoliewuqibt() { chooseWeapon(4); }
void ZidanButton::xuanfengbt() { chooseWeapon(5); }
void ZidanButton::Shandian() { chooseWeapon(6); }

void ZidanButton::buyEnhancement(int32_t& level, int32_t cost, const char* key, const char* successToast) {
    if (lvbaoshi < cost) {
        toast("资源不够！");
        return;
    }
    lvbaoshi = eng::wrapSub(lvbaoshi, cost);
    level = eng::wrapAdd(level, 1);
    toast(successToast);
    engine().store().setInt(key, level);
    // The level is saved at once, so the gems paid for it are too.
    engine().store().setInt("lvbaoshi", lvbaoshi);
}

void ZidanButton::qianghua001() { buyEnhancement(isqianghua01, 5000, "isqianghua01", "普通武器得到强化！"); }
void ZidanButton::qianghua002() { buyEnhancement(isqianghua02, 5000, "isqianghua02", "刀锋武器得到强化！"); }
void ZidanButton::qianghua003() { buyEnhancement(isqianghua03, 8000, "isqianghua03", "光学武器得到强化！"); }
void ZidanButton::qianghua004() { buyEnhancement(isqianghua04, 15000, "isqianghua04", "爆裂武器得到强化！"); }
void ZidanButton::qianghua005() { buyEnhancement(isqianghua05, 20000, "isqianghua05", "旋风武器得到强化！"); }
void ZidanButton::Qianghua006() { buyEnhancement(isqianghua06, 20000, "isqianghua06", "闪电武器得到强化！"); }

// ---------------------------------------------------------------- handlers by name

const eng::ClassInfo& ZidanButton::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<ZidanButton>(
        "ZidanButton", {
                           {"kaishiBUT", &ZidanButton::kaishiBUT},
                           {"shuangbeishijian", &ZidanButton::shuangbeishijian},
                           {"shenqingshipin", &ZidanButton::shenqingshipin},
                           {"JinengGongnengUpdate", &ZidanButton::JinengGongnengUpdate},
                           {"ceshi", &ZidanButton::ceshi},
                           {"ceshi1", &ZidanButton::ceshi1},
                           {"wenbenXS", &ZidanButton::wenbenXS},
                           {"zidan01", &ZidanButton::zidan01},
                           {"zidan02", &ZidanButton::zidan02},
                           {"zhengjia", &ZidanButton::zhengjia},
                           {"zidan03", &ZidanButton::zidan03},
                           {"zidongbt", &ZidanButton::zidongbt},
                           {"dianjishengji", &ZidanButton::dianjishengji},
                           {"zidan05", &ZidanButton::zidan05},
                           {"guaiwuzidongshengjibt", &ZidanButton::guaiwuzidongshengjibt},
                           {"zidan04", &ZidanButton::zidan04},
                           {"zengjiaziyuan", &ZidanButton::zengjiaziyuan},
                           {"wuqixuanz", &ZidanButton::wuqixuanz},
                           {"gezhongshengji", &ZidanButton::gezhongshengji},
                           {"wuqifanhui", &ZidanButton::wuqifanhui},
                           {"putongwuqi", &ZidanButton::putongwuqi},
                           {"jiguangwuqi", &ZidanButton::jiguangwuqi},
                           {"ziyanwuqi", &ZidanButton::ziyanwuqi},
                           {"baoliewuqibt", &ZidanButton::baoliewuqibt},
                           {"xuanfengbt", &ZidanButton::xuanfengbt},
                           {"Shandian", &ZidanButton::Shandian},
                           {"qianghua001", &ZidanButton::qianghua001},
                           {"qianghua002", &ZidanButton::qianghua002},
                           {"qianghua003", &ZidanButton::qianghua003},
                           {"qianghua004", &ZidanButton::qianghua004},
                           {"qianghua005", &ZidanButton::qianghua005},
                           {"Qianghua006", &ZidanButton::Qianghua006},
                       });
    return info;
}
