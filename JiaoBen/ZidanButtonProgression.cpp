// The manager's long-term progress: skill points, re-creation, rebirth and
// reincarnation, which clears the save down to what it keeps and starts the
// game scene again.
#include "JiaoBen/ZidanButton.h"

#include <cstdint>

#include "JiaoBen/GouMai.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/YinXiao.h"
#include "JiaoBen/ZidanButtonParts.h"
#include "platform/core/Numbers.h"
#include "platform/store/Store.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/SaveKeys.h"

using cundang::Cun;

using namespace zidanbutton_detail;

// ---------------------------------------------------------------- skills

void ZidanButton::Jineng() {
    shangdianfanhuiBut();
    show(jinengmianbanwuti, true);
    yinxiao::bofang(yinxiao::Dakai);
}

void ZidanButton::JinengFanhui() {
    show(jinengmianbanwuti, false);
    yinxiao::bofang(yinxiao::Guanbi);
}

// Free points are tested first: with none left even a full skill says so.
void ZidanButton::addSkillPoint(void (ZidanButton::*add)()) {
    const SkillRule* rule = nullptr;
    for (const SkillRule& s : kSkillRules)
        if (s.add == add) rule = &s;
    if (!rule) return;
    int32_t& points = this->*rule->points;
    const goumai::Yuanyin why = goumai::check(*this, add);
    if (why == goumai::Yuanyin::BuGou) {
        toast("技能点不足！");
        return;
    }
    if (why == goumai::Yuanyin::ShangXian) {
        toast("这个技能上限了");
        return;
    }
    if (why != goumai::Yuanyin::Keyi) return;
    points += 1;
    yiyongJinengdian += 1;
    eng::Store& st = eng::storeOf(engine());
    cundang::write(st, rule->cun, points);
    // With the point saved, the spent count goes too, or a restart would
    // give the point back.
    cundang::write(st, Cun::yiyongjinengdian, yiyongJinengdian);
}

void ZidanButton::Jinengjiajinbi() { addSkillPoint(&ZidanButton::Jinengjiajinbi); }
void ZidanButton::Jinengjiashaguai() { addSkillPoint(&ZidanButton::Jinengjiashaguai); }
void ZidanButton::Jinengjiabaoshi() { addSkillPoint(&ZidanButton::Jinengjiabaoshi); }
void ZidanButton::JinengjiaXixue() { addSkillPoint(&ZidanButton::JinengjiaXixue); }
void ZidanButton::JinengBaoliuZhuansheng() { addSkillPoint(&ZidanButton::JinengBaoliuZhuansheng); }
void ZidanButton::JinengBaoliuSiwang() { addSkillPoint(&ZidanButton::JinengBaoliuSiwang); }
void ZidanButton::JinengZengjiaJingyan() { addSkillPoint(&ZidanButton::JinengZengjiaJingyan); }
void ZidanButton::JinengJiaGongji() { addSkillPoint(&ZidanButton::JinengJiaGongji); }

void ZidanButton::Chongzhijinengfangfa() {
    eng::Store& st = eng::storeOf(engine());
    for (const SkillRule& s : kSkillRules) {
        this->*s.points = 0;
        cundang::write(st, s.cun, 0);
    }
    yiyongJinengdian = 0;
    cundang::write(st, Cun::yiyongjinengdian, 0);
    shangdianfanhuiBut();
    shenqingshipin();
}

// ---------------------------------------------------------------- re-creation

int32_t ZidanButton::recreationGemPrice(int32_t c) {
    return c <= 9 ? eng::wrapAdd(eng::wrapMul(100, c), 100) : 1000;
}

void ZidanButton::zhuanshengBT() {
    const int32_t c = zhuanshengcishu;
    eng::Store& st = eng::storeOf(engine());
    const goumai::Yuanyin why = goumai::check(*this, &ZidanButton::zhuanshengBT);
    if (zhuan >= 1 && zhuan <= 5) {
        // Stage k costs k coins and 100 k gems; the tip quotes the count's price.
        const int32_t k = zhuan;
        if (why == goumai::Yuanyin::Keyi) {
            show(zhuanshengsuo, true);
            jinbishu = eng::wrapSub(jinbishu, k);
            lvbaoshi = eng::wrapSub(lvbaoshi, 100 * k);
            cundang::write(st, Cun::lvbaoshi, lvbaoshi);
            zhuanshengcishu = eng::wrapAdd(zhuanshengcishu, 1);
            yinxiao::bofang(yinxiao::Zaizao);
            cundang::write(st, Cun::zhuanshengcishu, zhuanshengcishu);
            zhuanshengguaiwu = 30 * k;
            cundang::write(st, Cun::zhuanshengguaiwu, zhuanshengguaiwu);
            cundang::write(st, Cun::jin, jinbishu);
        } else {
            toast("提示：再造要" + num(eng::wrapAdd(eng::wrapMul(100, c), 100)) + "宝石");
        }
        return;
    }
    if (why == goumai::Yuanyin::WeiKai) return;

    // Stage 6 and above: the price follows the count.
    const int32_t b = eng::wrapAdd(c, 1);
    const int32_t gems = recreationGemPrice(c);
    if (why == goumai::Yuanyin::Keyi) {
        jinbishu = eng::wrapSub(jinbishu, b);
        lvbaoshi = eng::wrapSub(lvbaoshi, gems);
        cundang::write(st, Cun::lvbaoshi, lvbaoshi);
        zhuanshengcishu = b;
        yinxiao::bofang(yinxiao::Zaizao);
        cundang::write(st, Cun::zhuanshengcishu, zhuanshengcishu);
        cundang::write(st, Cun::zhuanshengguaiwu, zhuanshengguaiwu);
        cundang::write(st, Cun::jin, jinbishu);
    } else {
        toast("提示：再造要" + num(gems) + "宝石");
    }
}

// ---------------------------------------------------------------- rebirth

void ZidanButton::zhuanshengBT1() {
    const int32_t r = zhuanshengcishu1;
    const goumai::Yuanyin why = goumai::check(*this, &ZidanButton::zhuanshengBT1);
    if (why == goumai::Yuanyin::WeiKai) return;
    const int32_t price = r <= 5 ? 0 : eng::wrapMul(100, r);
    if (why != goumai::Yuanyin::Keyi) {
        toast("提示：转生要" + num(price) + "宝石");
    } else {
        lvbaoshi = eng::wrapSub(lvbaoshi, price);
        zhuanshengbaocun();
    }

    // Written after a refused paid rebirth too.
    eng::Store& st = eng::storeOf(engine());
    cundang::write(st, Cun::isqianghua01, isqianghua01);
    cundang::write(st, Cun::isqianghua02, isqianghua02);
    cundang::write(st, Cun::isqianghua03, isqianghua03);
    cundang::write(st, Cun::isqianghua04, isqianghua04);
    cundang::write(st, Cun::isqianghua05, isqianghua05);
    cundang::write(st, Cun::wuqi, wuqi);
    cundang::write(st, Cun::zhuanshengguaiwu, zhuanshengguaiwu);
    cundang::write(st, Cun::shuangbeishijian, time4);
    cundang::write(st, Cun::guankancishu, guankancishu);
    // The craft's own life steal: after a rebirth it is the rebirth's value,
    // after a refusal it keeps what the shop sold since the last save.
    if (Player* p = Player::player()) cundang::write(st, Cun::playxixue, p->playXixue);
    cundang::write(st, Cun::zhuanshengcishu, zhuanshengcishu);
    cundang::write(st, Cun::zhuanshengcishu1, zhuanshengcishu1);
    cundang::write(st, Cun::zhuan, zhuan);
    show(zhuanshengsuo, true);
    show(zhuanshengbut, true);
}

void ZidanButton::zhuanshengbaocun() {
    const int32_t level = direndengji;
    zhuanshengcishu1 = eng::wrapAdd(zhuanshengcishu1, 1);
    const int32_t n = zhuanshengcishu1;
    eng::Store& st = eng::storeOf(engine());

    lvbaoshi = eng::wrapAdd(lvbaoshi, eng::toIntSat(static_cast<double>(level) * 1.5));
    cundang::write(st, Cun::lvbaoshi, lvbaoshi);
    if (Player* p = Player::player()) {
        // Held at the top of an int rather than wrapped into a negative
        // maximum that would kill the craft; a double holds any count's square.
        p->playZongHp = eng::toIntSat(static_cast<double>(n) * n * 100 + 500);
        cundang::write(st, Cun::playzonghp, p->playZongHp);
        p->playXixue = eng::wrapAdd(eng::wrapMul(2, n), 2);
        cundang::write(st, Cun::playxixue, p->playXixue);
    }
    toast(num(n) + "转成功！");

    zhuanshengbaoshizhuanhuan = level;
    invoke("zhuanshengxinxi", 0.4f);

    // Rebirth-keep levels hold the enemy level up to their number.
    direndengji = level > jinengzhuanshengbaoliu ? jinengzhuanshengbaoliu : eng::wrapSub(level, 1);
    cundang::write(st, Cun::direndengji, direndengji);
    show(zhuanshengsuo1, true);
}

void ZidanButton::zhuanshengxinxi() {
    toast("获得宝石+" + num(eng::toIntSat(static_cast<double>(zhuanshengbaoshizhuanhuan) * 1.5)));
}

// ---------------------------------------------------------------- reincarnation

void ZidanButton::Zhenshangmianban1000BT() {
    if (direndengji >= kReincarnationLevel) {
        show(zhenshang1000mianban, true);
    } else {
        shangdianfanhuiBut();
        toast("怪等级不够1000");
    }
}

void ZidanButton::Zhenshangfanhuibt() {
    show(zhenshang1000mianban, false);
    shangdianfanhuiBut();
}

void ZidanButton::Zhenshang1000bt() {
    show(zhenshang1000mianban, false);
    shangdianfanhuiBut();
    if (!goumai::canBuy(*this, *goumai::row(&ZidanButton::Zhenshang1000bt))) {
        toast("怪等级不对，是不是要点2000档！");
        return;
    }
    zhenshangcishu1000 = eng::wrapAdd(zhenshangcishu1000, 1);
    zhuanshengzhenshang = eng::wrapAdd(zhuanshengzhenshang, eng::wrapMul(500, zhuanshengcishu1));
    zhuanshengcishu = 0;
    zhuanshengcishu1 = 0;
    LunHui();
}

void ZidanButton::Zhenshang2000bt() {
    show(zhenshang1000mianban, false);
    shangdianfanhuiBut();
    if (!goumai::canBuy(*this, *goumai::row(&ZidanButton::Zhenshang2000bt))) {
        toast("怪等级不对，是不是要点1000档！");
        return;
    }
    zhuanshengzhenshang = eng::wrapAdd(zhuanshengzhenshang, eng::wrapMul(500, zhuanshengcishu1));
    zhenshang2000 = eng::wrapAdd(zhenshang2000, eng::wrapMul(2, direndengji));
    zhenshangcishu2000 = eng::wrapAdd(zhenshangcishu2000, 1);
    zhuanshengcishu = 0;
    zhuanshengcishu1 = 0;
    LunHui();
}

// The save is cleared and written back in one commit (the engine's end of
// frame), and the store takes nothing else until the new scene starts, so
// the new scene reads exactly these keys and every other value is a new
// game's.
void ZidanButton::LunHui() {
    yinxiao::bofang(yinxiao::Zaizao);
    eng::Store& st = eng::storeOf(engine());
    st.deleteAll();
    lvbaoshi = eng::wrapAdd(eng::wrapAdd(eng::wrapMul(1500, guankancishu), eng::wrapMul(1000, zhenshangcishu1000)),
                            eng::wrapMul(2000, zhenshangcishu2000));
    cundang::writeKept(st, *this);
    eng::loadSceneWithStoreHeld(engine(), kYouXijiemian);
    engine().log().info("lunhui完成");
}

ZidanButton::Handlers ZidanButton::progressionHandlers() {
    Handlers h = {
        {"Jineng", &ZidanButton::Jineng},
        {"JinengFanhui", &ZidanButton::JinengFanhui},
        {"Chongzhijinengfangfa", &ZidanButton::Chongzhijinengfangfa},
        {"zhuanshengBT", &ZidanButton::zhuanshengBT},
        {"zhuanshengBT1", &ZidanButton::zhuanshengBT1},
        {"zhuanshengbaocun", &ZidanButton::zhuanshengbaocun},
        {"zhuanshengxinxi", &ZidanButton::zhuanshengxinxi},
        {"Zhenshangmianban1000BT", &ZidanButton::Zhenshangmianban1000BT},
        {"Zhenshangfanhuibt", &ZidanButton::Zhenshangfanhuibt},
        {"Zhenshang1000bt", &ZidanButton::Zhenshang1000bt},
        {"Zhenshang2000bt", &ZidanButton::Zhenshang2000bt},
        {"LunHui", &ZidanButton::LunHui},
    };
    for (const SkillRule& s : kSkillRules) h.emplace_back(s.handler, s.add);
    return h;
}
