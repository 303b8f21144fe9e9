// Look and layout of the HUD: every place, size, colour and font size the
// HUD builder uses, in canvas units (1080 x 1920, origin bottom-left, y up).
//
// The screen is split so that the field stays readable: a resource bar at
// the top, the upgrade and level controls at the bottom, the re-creation and
// rebirth cards on the right, the joystick's square on the left kept free,
// and the middle left to the craft. Menus and windows open over it all.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/Ui.h"
#include "scene/UiKit.h"

namespace scene::hud {

using eng::Color;
using eng::Rect;
using eng::Vec2;
// The text colours, corners and edges every screen shares.
using namespace scene::ui;

// ---------------------------------------------------------------- colours

// Bars and cards are opaque: the field must not show through them.
inline constexpr Color kBarBg = Color::rgb(10, 14, 24);      // top and bottom bars
inline constexpr Color kCardBg = Color::rgb(30, 40, 60);     // chips and cards
inline constexpr Color kWindowBg = Color::rgb(14, 20, 32, 255);   // menus and windows: opaque, so nothing shows through
inline constexpr Color kWindowEdge = Color::rgb(110, 150, 220, 255);
inline constexpr Color kDeathShade = Color::rgb(0, 0, 0, 170);  // the field stays visible, dimmed, behind the death panel
inline constexpr Color kLockBg = Color::rgb(12, 14, 20, 255);  // opaque: the locked caption must not show through
inline constexpr Color kLockEdge = Color::rgb(120, 120, 130, 255);
inline constexpr Color kMaxedBg = Color::rgb(70, 70, 80);
inline constexpr Color kToastBg = Color::rgb(8, 10, 16, 245);  // reads over a crowd
inline constexpr Color kToastEdge = Color::rgb(255, 235, 120, 170);
inline constexpr Color kBarTrack = Color::rgb(50, 56, 70, 255);
inline constexpr Color kBarFill = Color::rgb(80, 200, 255, 255);

inline constexpr Color kBlue = Color::rgb(40, 110, 210);      // ordinary buttons
inline constexpr Color kGreen = Color::rgb(40, 155, 80);      // buy / start
inline constexpr Color kOrange = Color::rgb(215, 125, 30);    // adverts
inline constexpr Color kPurple = Color::rgb(130, 70, 190);    // progression
inline constexpr Color kRed = Color::rgb(190, 50, 50);        // boss, death
inline constexpr Color kGrey = Color::rgb(80, 90, 110);       // close / back

inline constexpr Color kGold = Color::rgb(255, 212, 80);
inline constexpr Color kGem = Color::rgb(100, 235, 130);
inline constexpr Color kKill = Color::rgb(255, 120, 110);
inline constexpr Color kCyan = Color::rgb(120, 220, 255);
inline constexpr Color kToastText = Color::rgb(255, 235, 120);

// Cues: a price that cannot be paid now dims its card; a purchase flashes it.
inline constexpr Color kDimmedCard = Color::rgb(44, 48, 60);
inline constexpr float kDimmedCardMix = 0.7f;
inline constexpr Color kDimmedText = Color::rgb(120, 126, 140);
inline constexpr float kDimmedTextMix = 0.65f;
inline constexpr Color kFlashColour = Color::rgb(255, 255, 255);
inline constexpr float kFlashMix = 0.65f;
inline constexpr float kFlashSeconds = 0.35f;
// A badge: something waits behind a button (free skill points, a claim).
inline constexpr Color kBadgeBg = Color::rgb(230, 50, 50);
inline constexpr Color kBadgeEdge = Color::rgb(255, 255, 255, 230);
inline constexpr float kBadgeH = 50;      // a round dot for one character
inline constexpr float kBadgeGrow = 20;   // wider by this for each more character
inline constexpr float kBadgeInset = 8;   // from the button's top right corner
inline constexpr float kFontBadge = 30;

// ---------------------------------------------------------------- fonts

inline constexpr float kFontValue = 50;   // coins, gems, kills, enemy level
inline constexpr float kFontTitle = 44;   // window titles, big buttons
inline constexpr float kFont = 38;        // button captions
inline constexpr float kFontSmall = 32;   // costs, secondary values
inline constexpr float kFontTiny = 28;    // requirements, captions of values
inline constexpr float kFontToast = 32;

inline constexpr float kLockCaptionPad = 6;  // left and right of a lock's line

// A band of a rect, measured down from its top; the band keeps kStripPad
// from the rect's sides.
struct Strip {
    float top;
    float h;
};
inline constexpr float kStripPad = 10;

// Window titles.
inline constexpr float kWindowTitlePad = 20;
inline constexpr float kWindowTitleTop = 85;
inline constexpr float kWindowTitleH = 70;

// ---------------------------------------------------------------- top bar

inline constexpr Rect kTopBar{0, 1620, 1080, 300};
inline constexpr Rect kCoinChip{20, 1805, 340, 100};
inline constexpr Rect kGemChip{370, 1805, 340, 100};
inline constexpr Rect kKillChip{720, 1805, 340, 100};
inline constexpr float kChipCaptionW = 100;  // "金币" etc. at the left of a chip
inline constexpr float kChipPad = 10;

// Values get room for ten digits and a sign; longer ones shrink to fit.
inline constexpr Rect kLevelBox{20, 1725, 260, 70};      // "等级" and the player level
inline constexpr float kLevelCaptionW = 90;
inline constexpr float kLevelValueW = 170;
inline constexpr Rect kExpTrack{290, 1742, 420, 36};     // the experience bar
inline constexpr Rect kMultiplierBox{720, 1725, 340, 70};  // "资源×N" and its remaining time
inline constexpr float kMultiplierCaptionW = 110;
inline constexpr float kMultiplierValueX = 115;  // from the box's left
inline constexpr float kMultiplierValueW = 95;
inline constexpr float kMultiplierTimeX = 215;
inline constexpr float kMultiplierTimeW = 125;

inline constexpr Rect kBonusBox{20, 1635, 500, 75};      // "真伤" flat damage bonus
inline constexpr float kBonusCaptionW = 150;
inline constexpr float kBonusValueX = 155;  // from the box's left
inline constexpr Rect kGemsThisRunBox{530, 1635, 530, 75};  // gems from the trickle this run

// Under the bar: the boss challenge (left) and the multiplier video (right).
inline constexpr Rect kBossButton{20, 1490, 280, 115};
inline constexpr Rect kMultiplierButton{760, 1490, 300, 115};
inline constexpr Strip kMultiplierVideoLine{8, 55};  // "看视频"
inline constexpr Strip kMultiplierLine{55, 55};      // "资源翻倍"

// ---------------------------------------------------------------- right column

// Title and count on the top line of both cards.
inline constexpr float kCardTitleW = 130;
inline constexpr float kCardCountPad = 10;  // right of the count

inline constexpr Rect kRecreationCard{760, 1120, 300, 350};
inline constexpr Rect kRecreationTitle{775, 1410, 270, 50};
inline constexpr Rect kRecreationGoal{770, 1370, 280, 38};
inline constexpr Rect kRecreationCoins{770, 1330, 280, 38};
inline constexpr Rect kRecreationGems{770, 1290, 280, 38};
inline constexpr Rect kRecreationButton{785, 1140, 250, 130};

inline constexpr Rect kRebirthCard{760, 860, 300, 240};
inline constexpr Rect kRebirthTitle{775, 1040, 270, 50};
inline constexpr Rect kRebirthNeed{770, 1000, 280, 38};
inline constexpr Rect kRebirthButton{785, 875, 250, 115};

// ---------------------------------------------------------------- start

inline constexpr Rect kStartButton{330, 1180, 410, 150};

// The boss's banner, over the field above the boss and left of the cards.
inline constexpr Rect kBossBanner{40, 1200, 700, 120};
inline constexpr Color kBossBannerBg = Color::rgb(44, 8, 22, 230);
inline constexpr Color kBossBannerEdge = Color::rgb(255, 120, 150);
inline constexpr Color kBossBannerText = Color::rgb(255, 215, 225);
inline constexpr float kFontBossBanner = 58;

// ---------------------------------------------------------------- toasts

// Toasts rise from here, over the field between the start button and the row
// under the top bar, made across the screen: the longest message (the boss's
// reward) needs nearly the whole width on one line where it has it. Beside
// the right-hand cards a strip narrows to the field, over a window it keeps
// off the window's content (scene/ToastStack.h).
inline constexpr Rect kToastSpawner{40, 1345, 1000, 66};
inline constexpr eng::Vec2 kToastSize{1000, 66};
inline constexpr float kToastGap = 8;

// The warning while the game cannot be saved: between the boss and multiplier
// buttons, over everything else.
inline constexpr Rect kSaveWarning{310, 1490, 440, 115};
inline constexpr Color kSaveWarningBg = Color::rgb(150, 25, 25, 240);

// ---------------------------------------------------------------- bottom

inline constexpr Rect kBottomBar{0, 0, 1080, 620};

// Row of the three coin upgrades.
inline constexpr Rect kDamageButton{20, 420, 335, 180};
inline constexpr Rect kSpawnButton{372, 420, 335, 180};
inline constexpr Rect kFireButton{725, 420, 335, 180};
inline constexpr Strip kUpgradeTitle{10, 50};
inline constexpr Strip kUpgradeValue{65, 50};
inline constexpr Strip kUpgradeCost{118, 50};

// Row of the enemy level and the automatic switches.
inline constexpr Rect kLevelDownButton{20, 240, 150, 160};
inline constexpr Rect kEnemyLevelBox{180, 240, 300, 160};
inline constexpr Rect kLevelUpButton{490, 240, 150, 160};
inline constexpr Rect kAutoRiseButton{655, 240, 200, 160};
inline constexpr Rect kAutoBuyButton{870, 240, 190, 160};
inline constexpr Strip kEnemyLevelCaption{10, 45};
inline constexpr Strip kEnemyLevelValue{55, 90};
inline constexpr float kFontEnemyLevel = kFontValue + 6;
// The raise button's lock: its caption and the seconds of its count.
inline constexpr Strip kLevelLockCaption{20, 50};
inline constexpr Strip kLevelLockCount{75, 60};
inline constexpr float kAutoBuyCaptionPad = 6;
inline constexpr float kFontAutoBuy = kFontTiny + 2;

// Row of the menus.
inline constexpr float kMenuRowY = 40;
inline constexpr float kMenuRowH = 170;
inline constexpr float kMenuButtonW = 196;
inline constexpr float kMenuButtonGap = 15;
inline constexpr float kMenuRowX = 20;

// ---------------------------------------------------------------- weapon menus

// Between the bars: the bottom bar stays whole and reachable while a menu is open.
inline constexpr Rect kMenuWindow{40, 640, 1000, 960};

// Weapon choice: two columns of three.
inline constexpr float kChoiceColX[2] = {70, 560};
inline constexpr float kChoiceRowY[3] = {1290, 1070, 850};
inline constexpr eng::Vec2 kChoiceSize{450, 200};
inline constexpr Rect kChoiceBack{390, 680, 300, 130};

// Enhancements: one row per weapon, name then up to three levels.
inline constexpr float kEnhanceTopY = 1395;
inline constexpr float kEnhanceRowStep = 120;
inline constexpr float kEnhanceRowH = 110;
inline constexpr Rect kEnhanceName{70, 0, 270, 110};  // y from the row
inline constexpr float kEnhanceButtonX[3] = {350, 575, 800};
inline constexpr float kEnhanceButtonW = 210;
inline constexpr Strip kEnhanceCaption{6, 52};
inline constexpr Strip kEnhanceCost{58, 46};
inline constexpr Rect kEnhanceBack{390, 665, 300, 110};

// ---------------------------------------------------------------- shop

// The shop, the skills and reincarnation open over a backdrop that darkens
// and blocks everything below the top bar.
inline constexpr Rect kModalArea{0, 0, eng::kCanvasWidth, kTopBar.y};
inline constexpr Color kScrimBg = Color::rgb(0, 0, 0, 175);

// Between the bars, clear of the upgrade cards.
inline constexpr Rect kShopWindow{40, 640, 1000, 960};
// Two columns of buttons under a band left to the toasts: the game stands
// still while the shop is open, so a toast stays where it is until it closes.
inline constexpr float kShopPad = 40;
inline constexpr float kShopColumnW = 440;
inline constexpr float kShopButtonH = 130;
inline constexpr float kShopLeftX = kShopWindow.x + kShopPad;
inline constexpr float kShopRightX = kShopWindow.x + kShopWindow.w - kShopPad - kShopColumnW;
inline constexpr Rect kWingmanDamageLine{kShopLeftX, 1445, kShopWindow.w - 2 * kShopPad, 55};
inline constexpr Rect kWingmanNote{kShopLeftX, 1300, kShopWindow.w - 2 * kShopPad, 45};
inline constexpr Rect kBuyWingmanButton{kShopLeftX, 1100, kShopColumnW, kShopButtonH};
inline constexpr Rect kUpgradeWingmanButton{kShopRightX, 1100, kShopColumnW, kShopButtonH};
inline constexpr Rect kMagicCircleButton{kShopLeftX, 945, kShopColumnW, kShopButtonH};
inline constexpr Rect kSupporterButton{kShopRightX, 945, kShopColumnW, kShopButtonH};
inline constexpr Rect kLifeStealTradeButton{kShopLeftX, 790, kShopColumnW, kShopButtonH};
inline constexpr Rect kHealthTradeButton{kShopRightX, 790, kShopColumnW, kShopButtonH};
inline constexpr Rect kShopBack{kShopWindow.x + 350, 665, 300, 110};

// ---------------------------------------------------------------- skills

// Down to the foot of the upgrade cards, which it hides whole.
inline constexpr Rect kSkillWindow{40, kDamageButton.y, 1000, kMenuWindow.y + kMenuWindow.h - kDamageButton.y};
// Header: points left and points used, each a caption and a value.
inline constexpr float kSkillHeaderY = 1420;
inline constexpr Vec2 kSkillHeaderSize{200, 60};
inline constexpr float kSkillsLeftCaptionX = kSkillWindow.x + 40;
inline constexpr float kSkillsLeftX = kSkillWindow.x + 240;
inline constexpr float kSkillsUsedCaptionX = kSkillWindow.x + 520;
inline constexpr float kSkillsUsedX = kSkillWindow.x + 720;
// One row per skill; y of these rects is from the row's.
inline constexpr float kSkillTopY = 1300;
inline constexpr float kSkillRowStep = 100;
inline constexpr Rect kSkillRow{kSkillWindow.x + 30, 0, kSkillWindow.w - 60, 90};
inline constexpr Rect kSkillName{kSkillWindow.x + 50, 0, 380, 90};
inline constexpr Rect kSkillPoints{kSkillWindow.x + 440, 0, 150, 90};
inline constexpr Rect kSkillMax{kSkillWindow.x + 595, 0, 150, 90};
inline constexpr Rect kSkillPlus{kSkillWindow.x + kSkillWindow.w - 190, -5, 150, 100};
inline constexpr Rect kSkillResetButton{kSkillWindow.x + 40, 455, 440, 125};
inline constexpr Rect kSkillBack{kSkillWindow.x + kSkillWindow.w - 480, 455, 440, 125};

// ---------------------------------------------------------------- small windows

inline constexpr Rect kSmallWindow{140, 760, 800, 600};  // reincarnation, death
inline constexpr Vec2 kSmallButton{340, 150};
inline constexpr float kSmallLeftX = kSmallWindow.x + 40;
inline constexpr float kSmallRightX = kSmallWindow.x + kSmallWindow.w - 40 - kSmallButton.x;
inline constexpr float kSmallTextX = kSmallWindow.x + 30;
inline constexpr float kSmallTextW = kSmallWindow.w - 60;

inline constexpr Rect kReincarnationInfo{kSmallTextX, 1160, kSmallTextW, 100};
inline constexpr float kReincarnationButtonY = 960;
inline constexpr Rect kReincarnationBack{kSmallWindow.x + 250, 790, 300, 130};

// Offline earnings: a larger window over a dimmed screen that takes every
// click; the summary is four lines, big enough to read on a phone.
inline constexpr Color kScrim = Color::rgb(0, 0, 0, 195);
inline constexpr Rect kOfflineWindow{90, 600, 900, 800};
inline constexpr Rect kOfflineText{kOfflineWindow.x + 40, 880, kOfflineWindow.w - 80, 400};
inline constexpr float kFontOffline = 46;
inline constexpr Vec2 kOfflineButton{380, 170};
inline constexpr float kOfflineButtonY = kOfflineWindow.y + 50;
inline constexpr float kOfflineLeftX = kOfflineWindow.x + 50;
inline constexpr float kOfflineRightX = kOfflineWindow.x + kOfflineWindow.w - 50 - kOfflineButton.x;
inline constexpr float kOfflineFailedCollectX = kOfflineWindow.x + (kOfflineWindow.w - kOfflineButton.x) / 2;

inline constexpr float kDeathButtonY = 900;
// The run's figures and a hint, between the title and the buttons.
inline constexpr Rect kDeathTime{kSmallTextX, 1195, kSmallTextW, 62};
inline constexpr Rect kDeathKills{kSmallTextX, 1130, kSmallTextW / 2, 56};
inline constexpr Rect kDeathCoins{kSmallTextX + kSmallTextW / 2, 1130, kSmallTextW / 2, 56};
inline constexpr Rect kDeathHint{kSmallTextX, 1064, kSmallTextW, 56};
inline constexpr float kFontDeathHint = 30;

// ---------------------------------------------------------------- settings

// The button sits in the free stretch between the boss and multiplier buttons.
inline constexpr Rect kSettingsButton{615, 1500, 130, 105};
inline constexpr Color kBackdrop = Color::rgb(0, 0, 0, 170);  // under a panel: the HUD dimmed and blocked
inline constexpr Rect kSettingsWindow{140, 480, 800, 1080};
inline constexpr float kSettingsRowX = 240;
inline constexpr Vec2 kSettingsRow{600, 110};
inline constexpr float kSettingsRowY[4] = {1200, 1065, 930, 795};  // export, file, clipboard, new game
// The effects' volume on the top row: a caption and four levels (off, low, medium, high).
inline constexpr Rect kSettingsVolumeCaption{240, 1335, 120, 110};
inline constexpr float kSettingsVolumeX[4] = {370, 490, 610, 730};
inline constexpr float kSettingsVolumeY = 1335;
inline constexpr Vec2 kSettingsVolumeButton{110, 110};
inline constexpr Rect kSettingsMessage{170, 640, 740, 145};
inline constexpr Rect kSettingsBack{390, 510, 300, 120};
inline constexpr Rect kConfirmWindow{190, 800, 700, 430};
inline constexpr Rect kConfirmText{220, 1010, 640, 130};
inline constexpr Vec2 kConfirmButton{280, 130};
inline constexpr float kConfirmButtonY = 840;
inline constexpr float kConfirmLeftX = 230;
inline constexpr float kConfirmRightX = 570;

}  // namespace scene::hud
