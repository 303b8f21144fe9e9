// The manager's coin upgrades, their automatic modes, the enemy level and
// the kill reward.
#include "JiaoBen/ZidanButton.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "JiaoBen/FaSheQi.h"
#include "JiaoBen/GouMai.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/ShuaXinXX.h"
#include "JiaoBen/ZidanButtonParts.h"
#include "platform/core/Numbers.h"
#include "platform/store/Store.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/SaveKeys.h"

using cundang::Cun;

using namespace zidanbutton_detail;

// ---------------------------------------------------------------- coin upgrades

void ZidanButton::zidan01() {
    const goumai::Yuanyin why = goumai::check(*this, &ZidanButton::zidan01);
    ShuaXin* s = ShuaXin::shuaxindanli();
    if (why == goumai::Yuanyin::WeiKai || !s) return;
    if (why == goumai::Yuanyin::Keyi) {
        jinbishu = eng::wrapSub(jinbishu, s->shuadihuafei);
        s->shuaxinsudu();
        // Other purchases save the coins at once; the upgrade they paid
        // for must be saved with them.
        eng::Store& st = eng::storeOf(engine());
        cundang::write(st, Cun::jin, jinbishu);
        cundang::write(st, Cun::shuadijiange, s->shuadijiange);
        cundang::write(st, Cun::shuadihuafei, s->shuadihuafei);
    } else if (!iszidongshengji) {
        toast("提示：金币不够了");
    }
}

void ZidanButton::zidan02() {
    const goumai::Yuanyin why = goumai::check(*this, &ZidanButton::zidan02);
    bool bought = false;
    if (why == goumai::Yuanyin::BuGou) {
        if (!iszidongshengji) toast("提示：金币不够了");
    } else if (why == goumai::Yuanyin::Keyi) {
        jinbishu = eng::wrapSub(jinbishu, zidanshanghaihuafei);
        zhengjia();
        bought = true;
    }
    eng::Store& st = eng::storeOf(engine());
    cundang::write(st, Cun::shanghai, zidanshanghaiZhuanhuan);
    cundang::write(st, Cun::shanghaihuafei, zidanshanghaihuafei);
    // The damage is saved at once, so the coins paid and the step value go
    // with it: a quit before the next periodic save must not leave a free
    // upgrade or a step value behind its cost.
    if (bought) {
        cundang::write(st, Cun::jin, jinbishu);
        cundang::write(st, Cun::gongjidengji, gongjidengji);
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
    const goumai::Yuanyin why = goumai::check(*this, &ZidanButton::zidan03);
    FaSheQi* f = FaSheQi::fasheqidanli();
    if (why == goumai::Yuanyin::WeiKai || !f) return;
    if (why == goumai::Yuanyin::Keyi) {
        jinbishu = eng::wrapSub(jinbishu, f->zisuhuafei);
        cundang::write(eng::storeOf(engine()), Cun::jin, jinbishu);
        f->fashejg();
        // The coins and the new cost are already saved; the interval goes
        // with them, or a quit now would keep the price and lose the upgrade.
        cundang::write(eng::storeOf(engine()), Cun::fashejiange, f->fashejiange);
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
    if (direndengji <= 1) {
        tishi("已经是最低级了！");
        return;
    }
    direndengji -= 1;
    toast("当前怪物等级:" + num(direndengji));
    setText(direndengjiText, num(direndengji));
}

void ZidanButton::guaiwudengjisuotishi() {
    if (isguaiwuzidongshengji) {
        tishi("自动升怪中，先关掉自动升吧！");
        return;
    }
    // The lock goes once its count reaches 5 seconds.
    const int left = static_cast<int>(std::ceil(std::clamp(5.0f - time1, 1.0f, 5.0f)));
    tishi("刚升过级，" + num(left) + "秒后再升吧！");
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
    benjushadi = eng::wrapAdd(benjushadi, eng::wrapAdd(jinengshaguai, 1));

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
    eng::Store& st = eng::storeOf(engine());
    cundang::write(st, Cun::playjingyan, playJingyan);
    cundang::write(st, Cun::playdengji, playDengji);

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
    benjujinbi = eng::wrapAdd(benjujinbi, coins);
    isdirensiwang = false;
}

ZidanButton::Handlers ZidanButton::upgradeHandlers() {
    return {
        {"zidan01", &ZidanButton::zidan01},
        {"zidan02", &ZidanButton::zidan02},
        {"zhengjia", &ZidanButton::zhengjia},
        {"zidan03", &ZidanButton::zidan03},
        {"zidongbt", &ZidanButton::zidongbt},
        {"dianjishengji", &ZidanButton::dianjishengji},
        {"zidan05", &ZidanButton::zidan05},
        {"guaiwuzidongshengjibt", &ZidanButton::guaiwuzidongshengjibt},
        {"guaiwudengjisuotishi", &ZidanButton::guaiwudengjisuotishi},
        {"zidan04", &ZidanButton::zidan04},
        {"zengjiaziyuan", &ZidanButton::zengjiaziyuan},
    };
}
