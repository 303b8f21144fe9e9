#include "JiaoBen/LiXian.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "JiaoBen/ZidanButton.h"
#include "platform/core/Numbers.h"
#include "platform/net/Web.h"
#include "platform/store/Store.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/SaveKeys.h"

using cundang::Cun;

namespace {
int32_t atLeast0(int32_t a) { return std::max(a, 0); }
}  // namespace

LixianJiangli LixianJiangli::quanbu(int32_t a) {
    a = atLeast0(a);
    return {eng::wrapMul(2, a), a / 100, a / 40};
}
LixianJiangli LixianJiangli::wubei(int32_t a) {
    a = atLeast0(a);
    return {eng::wrapMul(10, a), a / 20, a / 8};
}
LixianJiangli LixianJiangli::xiaoliang(int32_t a) {
    a = atLeast0(a);
    return {a / 10, a / 500, a / 1000};
}

std::string LiXian::zongjie(int32_t a) {
    const LixianJiangli j = LixianJiangli::quanbu(a);
    return "你离开了:" + eng::formatInt(a) + "秒。\n获得了:" + eng::formatInt(j.shadi) + "杀怪数。\n获得了:" +
           eng::formatInt(j.jinbi) + "金币。\n获得了:" + eng::formatInt(j.baoshi) + "宝石。";
}

int64_t LiXian::shijianchuo() const {
    // Whole seconds; a clock beyond what the save's int holds reads as its end.
    return eng::toIntSat(std::floor(engine().clock().unixSeconds()) - static_cast<double>(kEpoch));
}

void LiXian::xieru() {
    tuichuTime = shijianchuo();
    cundang::write(eng::storeOf(engine()), Cun::tuichutime, static_cast<int32_t>(tuichuTime));
}

void LiXian::onCreate() {
    zidanL = ZidanButton::zidanbuttondanli();
    kaishiTime = shijianchuo();
    tuichuTime = cundang::readInt(eng::storeOf(engine()), Cun::tuichutime);
    likaiTime = tuichuTime;
}

void LiXian::onStart() {
    if (kaishiTime - tuichuTime > kMinAway) startRoutine(jiancewangluo());
}

eng::Routine LiXian::jiancewangluo() {
    std::shared_ptr<net::WebRequest> req;
    if (net::Web* web = net::Web::current()) {
        req = web->get(web->probe.url, web->probe.timeoutSeconds);
        co_await req;
    }
    // From the stamp read at start-up: the half-second writes have moved
    // tuichuTime on while the probe waited.
    a = static_cast<int32_t>(std::min<int64_t>(kaishiTime - likaiTime, kMaxAway));
    if (!req || req->outcome != net::Outcome::Success) {
        engine().log().info("网络连接失败 " + (req ? req->error : std::string("no network")));
        lianjieshibai();
        if (eng::Label* l = tex1.get()) l->setText("网络连接失败，领取小量奖励");
    } else {
        gaibian(zongjie(a));
    }
}

void LiXian::gaibian(const std::string& text) {
    if (ZidanButton* zb = zidanL.get()) zb->lixiandiaoyong();
    if (eng::Label* l = tex.get()) l->setText(text);
}

void LiXian::lianjieshibai() {
    if (ZidanButton* zb = zidanL.get()) zb->Lixianshibai1();
}

void LiXian::onUpdate() {
    if (a < 0) a = 0;
    // Real time, not game time: the stamp must follow the clock while the
    // shop holds the game still, or that time would be paid as time away.
    time += engine().time().unscaledDeltaTime;
    if (time >= 0.5f) {
        time = 0;
        xieru();
    }
}

void LiXian::onQuit() { xieru(); }

const eng::ClassInfo& LiXian::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<LiXian>("LiXian", {{"lianjieshibai", &LiXian::lianjieshibai}});
    return info;
}
