// The manager: its live instance, start-up and the table of handlers by name.
// The rest of the class lives by concern in ZidanButton*.cpp beside this file.
#include "JiaoBen/ZidanButton.h"

#include <cstdint>

#include "JiaoBen/Boss1.h"
#include "JiaoBen/FaSheQi.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/ShuaXinXX.h"
#include "JiaoBen/ZidanButtonParts.h"
#include "platform/core/Numbers.h"
#include "platform/store/StorePart.h"

using namespace zidanbutton_detail;

eng::LiveInstance<ZidanButton> ZidanButton::_zidanbutton;



// ---------------------------------------------------------------- lifecycle

void ZidanButton::onCreate() {
    _zidanbutton = this;
    eng::Engine& e = engine();
    if (eng::GameObject* o = e.find("xinxitanchuang")) xin = o->getComponent<ShuaXinXX>();
    if (eng::GameObject* o = e.find("player")) play = o->getComponent<Player>();
    if (eng::GameObject* o = e.find("boss1")) bo1 = o->getComponent<Boss1>();
    if (eng::GameObject* o = e.find("lixian")) lixian = o->getComponent<LiXian>();
    bindAdvertButtons();
}

void ZidanButton::onStart() {
    loadSavedState();
    if (!rewardVideoAd) LoadRewardVideoAd(false);
    if (ShuaXin* s = ShuaXin::shuaxindanli()) s->isBoss = false;
}

void ZidanButton::loadSavedState() {
    eng::Store& st = eng::storeOf(engine());
    guankancishu = st.getInt("guankancishu", 0);
    jinbishu = st.getInt("jin", 100);
    shadishu = st.getInt("shadishu", 0);

    if (FaSheQi* f = FaSheQi::fasheqidanli()) {
        f->zisuhuafei = st.getInt("zisuhuafei", 10);
        f->fashejiange = st.getFiniteFloat("fashejiange", 0.5f);
    }
    if (ShuaXin* s = ShuaXin::shuaxindanli()) {
        s->shuadihuafei = st.getInt("shuadihuafei", 500);
        s->shuadijiange = st.getFiniteFloat("shuadijiange", 0.2f);
    }

    zidanshanghaihuafei = st.getInt("shanghaihuafei", 4);
    zidanshanghaiZhuanhuan = st.getFiniteFloat("shanghai", 2.0f);
    direndengji = st.getInt("direndengji", 1);
    lvbaoshi = st.getInt("lvbaoshi", 5000);
    zhuanshengcishu = st.getInt("zhuanshengcishu", 0);
    zhuanshengcishu1 = st.getInt("zhuanshengcishu1", 0);
    zhuan = st.getInt("zhuan", 0);
    zhuanshengguaiwu = st.getInt("zhuanshengguaiwu", 10);
    wuqi = st.getInt("wuqi", 1);
    gongjidengji = st.getFiniteFloat("gongjidengji", 1.0f);
    time4 = st.getFiniteFloat("shuangbeishijian", 0.0f);
    isqianghua01 = st.getInt("isqianghua01", 0);
    isqianghua02 = st.getInt("isqianghua02", 0);
    isqianghua03 = st.getInt("isqianghua03", 0);
    isqianghua04 = st.getInt("isqianghua04", 0);
    isqianghua05 = st.getInt("isqianghua05", 0);
    isqianghua06 = st.getInt("isqianghua06", 0);

    // A store without the key starts the player at level 0.
    playDengji = st.getInt("playdengji", 0);
    playJingyan = st.getFiniteFloat("playjingyan", 0.0f);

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
    time6 = st.getFiniteFloat("time6", time6);
}

// ---------------------------------------------------------------- handlers by name

// Every handler a button, a delayed call or the driver can reach by name;
// each file of the class lists its own.
const eng::ClassInfo& ZidanButton::classInfo() const {
    static const eng::ClassInfo info = [] {
        Handlers all;
        for (Handlers (*part)() : {&frameHandlers, &upgradeHandlers, &weaponHandlers, &fightHandlers,
                                   &offlineHandlers, &shopHandlers, &progressionHandlers, &advertHandlers}) {
            Handlers h = part();
            all.insert(all.end(), h.begin(), h.end());
        }
        return eng::classInfo<ZidanButton>("ZidanButton", all);
    }();
    return info;
}
