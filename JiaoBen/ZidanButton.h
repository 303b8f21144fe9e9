// The game manager on "Canvas": every number of the run, its saving, the
// per-frame bookkeeping, the HUD texts and the handlers of the main screen.
// Other classes read and change its public fields through `_zidanbutton`.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/Ads.h"
#include "platform/core/Engine.h"
#include "platform/core/LiveInstance.h"
#include "JiaoBen/LiXian.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/SaveKeys.h"
#include "JiaoBen/ShuaXinXX.h"
#include "platform/ui/Ui.h"

class Boss1;

class ZidanButton : public eng::Component {
public:
    static eng::LiveInstance<ZidanButton> _zidanbutton;
    // The live manager; finds and records it when none is recorded.
    static ZidanButton* zidanbuttondanli() { return _zidanbutton.get(); }

    static constexpr int32_t PORTRAIT_REWARD_ID = 1000595;
    static constexpr int32_t LANDSCAPE_REWARD_ID = 1000052;
    // The game scene, loaded again by every restart.
    static constexpr const char* kYouXijiemian = "YouXijiemian";

    // ---- timers (seconds)
    float time = 0;        // the 0.1-second tick
    float time1 = 0;       // enemy-level lock overlay; closes at 5
    float time2 = 0;       // the 2-second save
    float time3 = 0;       // closes an open weapon menu at 30
    float time4 = 0;       // remaining resource-multiplier time
    float time5 = 0;       // 20-second video re-request
    float time6 = 0;       // supporter-reward cooldown
    float time7 = 0;       // multiplier-button cooldown
    float baoshitime = 0;  // one gem batch per second

    // ---- economy
    int32_t jinbishu = 0;
    int32_t shadishu = 0;
    int32_t lvbaoshi = 0;
    int32_t ziyuanbeishu = 1;
    bool isshuangbei = false;
    int32_t zongzaixianbaoshi = 0;
    // What this run (this scene) has won in the fight, for the death panel;
    // not saved.
    int32_t benjushadi = 0;
    int32_t benjujinbi = 0;

    // ---- damage upgrade
    float zidanshanghaiZhuanhuan = 0;
    float zidanshanghai = 0;
    int32_t zidanshanghaihuafei = 0;
    float gongjidengji = 1;
    bool iszidongshengji = true;

    // ---- enemy level
    int32_t direndengji = 0;
    int32_t siwangshengji = 0;
    int32_t guaiwuzidongshengji = 0;
    bool isguaiwuzidongshengji = true;
    bool iszidongshengjidirendengjigoushu = false;
    bool isguaishengji = false;
    bool isdirensiwang = false;

    // ---- player progression and skills
    int32_t playDengji = 0;
    float playJingyan = 0;
    int32_t zongJinengdian = 0;
    int32_t yiyongJinengdian = 0;
    int32_t xianyouJinengdian = 0;
    int32_t jinengjinbidianshu = 0;
    int32_t jinengshaguaidianshu = 0;
    int32_t jinengbaoshidianshu = 0;
    int32_t jinengxixuedianshu = 0;
    int32_t jinengzhuanshengbaoliudianshu = 0;
    int32_t jinengsiwangbaoliudianshu = 0;
    int32_t jinengjingyandianshu = 0;
    int32_t jinenggongjidianshu = 0;
    float jinengjinbi = 0;
    int32_t jinengshaguai = 0;
    int32_t jinengbaoshi = 0;
    int32_t jinengxixue = 0;
    int32_t jinengzhuanshengbaoliu = 0;
    int32_t jinengsiwangbaoliu = 0;
    float jinengjingyan = 0;
    float jinenggongji = 0;

    // ---- re-creation, rebirth, reincarnation
    int32_t zhuanshengcishu = 0;
    int32_t zhuanshengcishu1 = 0;
    int32_t zhuan = 0;
    int32_t zhuanshengguaiwu = 0;
    int32_t zhuanshengshanghai = 0;
    int32_t zhuanshengbaoshizhuanhuan = 0;
    int32_t zhuanshengzhenshang = 0;
    int32_t zhenshangcishu1000 = 0;
    int32_t zhenshangcishu2000 = 0;
    int32_t zhenshang2000 = 0;

    // ---- weapons
    int32_t wuqi = 0;
    int32_t isqianghua01 = 0;  // normal rounds
    int32_t isqianghua02 = 0;  // blade (weapon 3)
    int32_t isqianghua03 = 0;  // laser (weapon 2)
    int32_t isqianghua04 = 0;  // explosive rounds
    int32_t isqianghua05 = 0;  // whirlwind
    int32_t isqianghua06 = 0;  // lightning chain
    bool zuopaoboo1 = false, zuopaoboo2 = false, zuopaoboo3 = false;
    bool youpaoboo1 = false, youpaoboo2 = false, youpaoboo3 = false;

    // The six weapons, by `wuqi` - 1. A weapon unlocks at `rebirths`
    // rebirths or `videos` supporter videos, whichever comes first; its
    // enhancements cost `cost` gems each and `offered` buttons are offered.
    struct Weapon {
        const char* name;  // as the menus and toasts call it
        int32_t ZidanButton::*level;
        cundang::Cun levelKey;
        int32_t rebirths, videos;  // 0, 0: always open
        int32_t cost;
        int32_t offered;
    };
    static constexpr Weapon kWeapons[6] = {
        {"普通武器", &ZidanButton::isqianghua01, cundang::Cun::isqianghua01, 0, 0, 5000, 3},
        {"光学武器", &ZidanButton::isqianghua03, cundang::Cun::isqianghua03, 15, 5, 8000, 2},
        {"刀锋武器", &ZidanButton::isqianghua02, cundang::Cun::isqianghua02, 5, 2, 5000, 3},
        {"爆裂武器", &ZidanButton::isqianghua04, cundang::Cun::isqianghua04, 25, 7, 15000, 3},
        {"旋风武器", &ZidanButton::isqianghua05, cundang::Cun::isqianghua05, 35, 10, 20000, 3},
        {"闪电武器", &ZidanButton::isqianghua06, cundang::Cun::isqianghua06, 45, 12, 20000, 3},
    };
    static constexpr const Weapon& weapon(int32_t w) { return kWeapons[w - 1]; }
    // Whether weapon w (1 to 6) is still locked for these counts.
    static constexpr bool weaponLocked(int32_t w, int32_t rebirths, int32_t videos) {
        const Weapon& k = weapon(w);
        return rebirths < k.rebirths && videos < k.videos;
    }

    // Extra cannons of the normal rounds: the re-creations each one needs,
    // three on the left, three on the right.
    static constexpr int32_t kLeftCannonRecreations[3] = {1, 3, 5};
    static constexpr int32_t kRightCannonRecreations[3] = {2, 4, 6};

    // The shop opens at this many kills while enemies come.
    static constexpr int32_t kShopKills = 10;
    // What the shop asks: gems for a wingman and for its upgrade, kills for
    // one more life steal.
    static constexpr int32_t kWingmanPrice = 5000;
    static constexpr int32_t kWingmanUpgradePrice = 8000;
    static constexpr int32_t kKillsPerLifeSteal = 1000;
    // Wingmen are sold and fly from this enemy level on.
    static constexpr int32_t kWingmanLevel = 500;
    // Supporter rewards counted, at most.
    static constexpr int32_t kSupporterRewardsMax = 30;
    // Reincarnation: the 1000 kind from the first level, the 2000 kind from the second.
    static constexpr int32_t kReincarnationLevel = 1000;
    static constexpr int32_t kReincarnationLevel2000 = 2000;
    // A wingman's damage per contact, and what each upgrade adds.
    static constexpr int32_t kWingmanDamage = 300000;
    static constexpr int32_t kWingmanDamageStep = 100000;
    // Automatic buying keeps buying fire rate while the interval is above this.
    static constexpr double kAutoFireRateFloor = 0.081;

    // ---- shop, supporter reward, adverts
    int32_t isLiaojipanduan = 0;
    int32_t isQiangHualiaoji = 0;
    int32_t isLingquMofazhen = 0;
    bool shangdian = false;
    int32_t guankancishu = 0;
    int32_t anniu = 3;  // open weapon menu: 1 choice, 2 enhancements, 3 none
    int32_t shipinPanduan = 0;
    // The rewarded video of this scene: empty until the first request,
    // replaced at each new one, kept after showing.
    std::shared_ptr<ads::RewardVideoAd> rewardVideoAd;
    bool isdianji = false;
    eng::Vec3 m_screenPos, m_screenPoSTW;

    // ---- companions found at creation
    eng::Ref<ShuaXinXX> xin;
    eng::Ref<Player> play;
    eng::Ref<Boss1> bo1;      // optional boss on "boss1"
    eng::Ref<LiXian> lixian;  // optional offline tracker "lixian"

    // ---- scene references
    eng::Ref<eng::Image> jingyantiao;
    eng::ObjectRef KaiShiBUT, goumai, lixianchuangkou, lixianshibai, jinengmianbanwuti, zhenshang1000mianban,
        wuqixuanzbt, gezhongshengjibt;
    eng::ObjectRef bt01, b01, bt03, b03, mai1_bt, mailiaojibt;
    eng::ObjectRef shangdiansuo, zhuanshengsuo, zhuanshengsuo1, zhuanshengbut, guaiwudengjisuo, jiguangsuo, ziyansuo,
        baoliesuo, xuanfengsuo, shandiansuo, shuangbeisuo, shuangbeijiangesuo, zichizuozhesuo, mofazhensuo;
    eng::ObjectRef qianghuabt01, qianghuabt001, qianghuabt002, ziyanqianghua01bt, ziyanqianghua02bt,
        ziyanqianghua03bt, jiguangqianghuabt01, jiguangqianghuabt02, baolieqianghuabt01, baolieqianghuabt02,
        baolieqianghuabt03, xuanfengqianghuabt01, xuanfengqianghuabt02, xuanfengqianghuabt03, shandianqianghuabt01,
        shandianqianghuabt02, shandianqianghuabt03;
    eng::ObjectRef qianghua01, qianghua0001, qianghua0002, ziyanqianghua01, ziyanqianghua02, ziyanqianghua03,
        jiguangwuqiwuti, jiguangqianghua01, liziqianghua01, shandianwuti, shandianqianghuawuti01,
        shandianqianghuawuti02, shandianqianghuawuti03, zuopao1, zuopao2, zuopao3, youpao1, youpao2, youpao3;
    eng::ObjectRef liaoji1, liaoji2, mofazhen, mofazhenlingqubt;
    eng::Template boss1;
    eng::ObjectRef paokou, zidongbut, qianghualiaojibt;

    // ---- labels
    eng::Ref<eng::Label> gongjilitext, shanghaihuafeitext, shuaxinsudutext, shuaxinhuafeitext, zidanhuafeitext,
        fashesudutext, jinbixianshitext, shadixianshitext, lvbaoshitextext, direndengjiText, zhuanshengtishitext,
        zhuanshengtishitext1, xuyaojinbitext, xuyaobaoshitext, zhuanshengxianshitext, zhuanshengxianshitext1,
        dengjisuotext, zidongtext, guaiwuzidongshengjitext, shuangbeixianshi, ziyuanbeishuxianshi, playdengjiTEXT,
        xianyoujinengdianTEXT, jinengjinbidianshuText, jinengshaguaidianshuText, jinengbaoshidianshuText,
        jinengxixuedianshuText, jinengzhuanshengbaoliudianshuText, jinengsiwangbaoliudianshuText,
        jinengjingyandianshuText, jinenggongjidianshuText, yiyongjinengdianshuText, liaojishanghaiText,
        zhenshangText, meimiaobaoshitext, zhichizuozheshijiantext, shuangbeijiangesuotext;

    // ---- advert buttons
    eng::Ref<eng::Button> loadRewardVideoVerticalButton, shuangbeiziyuanbut, wubei, fuhuo1bt, chongzhijinengbt,
        chongzhi1000bt, chongzhi2000bt;

    ZidanButton() = default;

    // Gems the next re-creation from stage 6 on costs after c of them (the
    // labels show it).
    static int32_t recreationGemPrice(int32_t c);

    // ---- start button, multiplier, videos, developer shortcuts
    void kaishiBUT();
    void shuangbeishijian();
    void shenqingshipin();
    void JinengGongnengUpdate();
    void ceshi();
    void ceshi1();
    // Pointer follows that no frame step calls: one touch-follow step of the
    // manager's own object, and a mouse step that only notes the press.
    void cumo();
    void shubiao();

    // ---- HUD texts (every frame)
    void wenbenXS();

    // ---- coin upgrades and automatic modes
    void zidan01();
    void zidan02();
    void zhengjia();
    void zidan03();
    void zidongbt();
    void dianjishengji();
    void zidan05();
    void guaiwuzidongshengjibt();
    void zidan04();
    // A press on the raise button's lock: says what keeps it locked.
    void guaiwudengjisuotishi();

    // ---- kill reward (called by the dying enemy after setting isdirensiwang)
    void zengjiaziyuan();

    // ---- shop (opening it pauses the game) and the supporter reward
    void shangdianbut();
    void GoumaiLiaoji();
    void QianghuaLiaoji();
    void LingquMofazhen();
    void mai1();
    void mai2();
    void Zhichizuozhe();

    // ---- skills
    void Jineng();
    void JinengFanhui();
    void Jinengjiajinbi();
    void Jinengjiashaguai();
    void Jinengjiabaoshi();
    void JinengjiaXixue();
    void JinengBaoliuZhuansheng();
    void JinengBaoliuSiwang();
    void JinengZengjiaJingyan();
    void JinengJiaGongji();
    void Chongzhijinengfangfa();

    // ---- re-creation, rebirth, reincarnation
    void zhuanshengBT();
    void zhuanshengBT1();
    void zhuanshengbaocun();
    void zhuanshengxinxi();
    void Zhenshangmianban1000BT();
    void Zhenshangfanhuibt();
    void Zhenshang1000bt();
    void Zhenshang2000bt();
    void LunHui();

    // ---- weapon menus, choice and enhancements
    void wuqixuanz();
    void gezhongshengji();
    void wuqifanhui();
    void putongwuqi();
    void jiguangwuqi();
    void ziyanwuqi();
    void baoliewuqibt();
    void xuanfengbt();
    void Shandian();
    void qianghua001();
    void qianghua002();
    void qianghua003();
    void qianghua004();
    void qianghua005();
    void Qianghua006();

    // ---- offline earnings: the two windows and their collect buttons
    void lixiandiaoyong();
    void Lixianshibai1();
    void Lixianbut();
    void Lixianbut5();
    void lixianshibaibut();
    // ---- boss challenge, death panel, closing the shop panels
    void shangdianfanhuiBut();
    void tiaozhanboss1();
    void silebut1();
    void Fuhuobut();
    // ---- rewarded videos: the service, the load task, showing, the seven reward kinds
    void Init();
    void LoadRewardVideoAd(bool horizontal);
    void PlayRewardVideoAd();
    void Shipinpanduan1();
    void Shipinpanduan2();
    void Wubeijiangli();
    void Fuhuojiangli();
    void ChongzhiJineng();
    void Chongzhi1000();
    void Chongzhi2000();

    // Handed to the advertising service; each holds the manager in `example`.
    class RewardVideoAdLoadListener;
    class RewardVideoInteractionListener;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onFixedUpdate() override;
    const eng::ClassInfo& classInfo() const override;

private:
    // Handlers by name, listed by the file that defines them.
    using Handlers = std::vector<std::pair<const char*, void (ZidanButton::*)()>>;
    static Handlers frameHandlers();
    static Handlers upgradeHandlers();
    static Handlers weaponHandlers();
    static Handlers shopHandlers();
    static Handlers progressionHandlers();
    static Handlers offlineHandlers();
    static Handlers fightHandlers();
    static Handlers advertHandlers();
    // Start-up
    void loadSavedState();
    void bindAdvertButtons();
    // Rewarded videos
    eng::Routine loadRewardVideoTask(bool horizontal);
    // What a verified video pays, by `shipinPanduan`.
    void payVideoReward();
    // Fixed step
    void runResourceMultiplier();
    // Frame steps
    void runSupporterCooldown();
    void runMultiplierCooldown();
    void runGemTrickle();
    void showWingmenAndMagicCircle();
    void capRecreationDamage();
    void refreshSpawnAndFireButtons();
    void capDamageUpgrade();
    void runPeriodicSave();
    void savePeriodicKeys();
    void runTick();
    void runEnemyLevelOverlay();
    void clampCoins();
    // Tick steps
    void updateEffectiveDamage();
    void showExperienceBar();
    void hideSkillPanelWhenDead();
    void levelUpPlayer();
    void updateSkillPoints();
    void capEnemyLevel();
    void raiseEnemyLevelByKills();
    void showEnemyLevelLockWhileAuto();
    void updateShopUnlock();
    void updateRecreationAndMultiplierLocks();
    void gateEnemyLevelByRecreations();
    void showRecreationCostLabels();
    void updateWeaponLocks();
    void showRebirthLabels();
    void updateEnhancementButtons();
    void updateNormalRoundsAndCannonFlags();
    void updateCannons();
    void updateLaser();
    void updateBlade();
    void updateLightning();
    void updateWeaponMenus();
    void showRecreationCounts();
    void buyUpgradesAutomatically();
    // Shared pieces
    void toast(const std::string& text);
    // The toast for a press that changed nothing: the same words at most once
    // a second (of real time, so also while the shop holds the game still).
    void tishi(const std::string& text);
    std::vector<std::pair<std::string, double>> tishiShijian_;  // each hint's last showing
    void buyEnhancement(int32_t w);
    // Re-creations the next rebirth needs, as the rebirth label shows it.
    int32_t recreationsForRebirth() const;
    void chooseWeapon(int32_t w);
    // One point into the skill whose add handler is `add` (see kSkillRules).
    void addSkillPoint(void (ZidanButton::*add)());
    bool collectOffline(const eng::ObjectRef& window, LixianJiangli (*reward)(int32_t));
    // Saves the enemy level and the hit points the new scene starts with, then reloads.
    void restartScene(int32_t startHp);
};

// The eight skills: add handler, points field, saved row, largest number of
// points. The skill panel's rows are built from this table.
struct SkillRule {
    void (ZidanButton::*add)();
    const char* handler;
    int32_t ZidanButton::*points;
    cundang::Cun cun;
    int32_t maxPoints;
};
inline constexpr std::array<SkillRule, 8> kSkillRules{{
    {&ZidanButton::Jinengjiajinbi, "Jinengjiajinbi", &ZidanButton::jinengjinbidianshu,
     cundang::Cun::jinengjinbidianshu, 20},
    {&ZidanButton::Jinengjiashaguai, "Jinengjiashaguai", &ZidanButton::jinengshaguaidianshu,
     cundang::Cun::jinengshaguaidianshu, 20},
    {&ZidanButton::Jinengjiabaoshi, "Jinengjiabaoshi", &ZidanButton::jinengbaoshidianshu,
     cundang::Cun::jinengbaoshidianshu, 10},
    {&ZidanButton::JinengjiaXixue, "JinengjiaXixue", &ZidanButton::jinengxixuedianshu,
     cundang::Cun::jinengxixuedianshu, 1000},
    {&ZidanButton::JinengBaoliuZhuansheng, "JinengBaoliuZhuansheng", &ZidanButton::jinengzhuanshengbaoliudianshu,
     cundang::Cun::jinengzhuanshengbaoliudianshu, 1001},
    {&ZidanButton::JinengBaoliuSiwang, "JinengBaoliuSiwang", &ZidanButton::jinengsiwangbaoliudianshu,
     cundang::Cun::jinengsiwangbaoliudianshu, 1000},
    {&ZidanButton::JinengZengjiaJingyan, "JinengZengjiaJingyan", &ZidanButton::jinengjingyandianshu,
     cundang::Cun::jinengjingyandianshu, 20},
    {&ZidanButton::JinengJiaGongji, "JinengJiaGongji", &ZidanButton::jinenggongjidianshu,
     cundang::Cun::jinenggongjidianshu, 40},
}};
