// Look and feel of the field: every size, radius, place, speed and colour
// the world builder uses, in world units unless a name says otherwise.
//
// The camera shows 1920 canvas units of height as 2 x kCameraOrthoSize world
// units, so one world unit is 1920 / 1440 = 1.33 canvas units. The HUD keeps
// the middle band of the screen (about 620..1490 canvas units up) and the
// joystick's square on the left free, and the craft sits in the middle: the
// craft reaches about 260 units around it, enemies are made just outside the
// band and walk in.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/Ui.h"

namespace scene::world {

using eng::Color;
using eng::Rect;
using eng::Vec2;

// ---------------------------------------------------------------- camera

inline constexpr float kCameraOrthoSize = 720;
inline constexpr float kCameraZ = -10;
inline constexpr Color kFieldBackground = Color::rgb(18, 24, 36);
// A faint grid so that moving the craft reads as moving.
inline constexpr float kGridStep = 200;
inline constexpr float kGridLine = 3;
inline constexpr Color kGridColour = Color::rgb(34, 44, 62);
inline constexpr Color kFieldEdgeColour = Color::rgb(90, 60, 70);

// ---------------------------------------------------------------- craft

inline constexpr float kCraftMoveSpeed = 3;        // world units per second per canvas unit of knob offset
inline constexpr Vec2 kCraftSize{60, 96};          // the hull: a slim triangle, so its nose reads
inline constexpr Color kCraftColour = Color::rgb(90, 210, 255);
inline constexpr Color kCraftEdge = Color::rgb(235, 250, 255);
inline constexpr Vec2 kCraftCoreSize{30, 34};
inline constexpr Color kCraftCoreColour = Color::rgb(20, 70, 120);
inline constexpr float kCraftBodyRadius = 32;      // solid: touching enemies hurt
// Trigger: enemies inside are shot at (a bullet flies 320). It stays inside
// the open field between the bars and the right-hand cards, so the craft
// never turns to an enemy the player cannot see.
inline constexpr float kCraftSenseRadius = 160;
inline constexpr Color kSenseRingColour = Color::rgb(90, 210, 255, 40);
inline constexpr float kSenseRingWidth = 3;
inline constexpr eng::Vec3 kMuzzle{0, 46, 0};      // "paokou", the main launcher

// A dark rim round the hull under its bright edge, so the craft reads over
// red, purple and amber crowds alike; a hit flashes the hull, at most every
// kCraftFlashEvery seconds, so a craft under a crowd blinks.
inline constexpr float kCraftEdgeWidth = 4;
inline constexpr float kCraftRimScale = 1.32f;     // the rim: the hull's triangle, this much larger
inline constexpr Color kCraftRimColour = Color::rgb(4, 8, 16, 235);
inline constexpr Color kCraftFlashColour = Color::rgb(255, 120, 110);
inline constexpr float kCraftFlashSeconds = 0.12f;
inline constexpr float kCraftFlashEvery = 0.3f;

// Damage numbers near the craft fade out, so that the craft shows through a
// struck crowd: clear within the first radius, whole beyond the second.
inline constexpr float kPopupClearRadius = 70;
inline constexpr float kPopupWholeRadius = 150;

// The craft's hit-point bar, under it, kept upright.
inline constexpr eng::Vec3 kCraftBarAt{0, -64, 0};
inline constexpr Vec2 kCraftBarTrack{156, 22};     // the full bar is 1.5 x 100 by 0.17 x 100
inline constexpr Color kCraftBarTrackColour = Color::rgb(20, 24, 32, 220);
inline constexpr Color kCraftBarColour = Color::rgb(90, 230, 120);

// Enhancement visuals of the normal rounds, each a secondary launcher.
inline constexpr eng::Vec3 kNormalGunAt[3] = {{-28, 24, 0}, {28, 24, 0}, {0, 62, 0}};
inline constexpr Vec2 kNormalGunSize{12, 34};
inline constexpr Color kNormalGunColour = Color::rgb(255, 210, 80);
// Enhancement visuals of the blade, each a secondary launcher.
inline constexpr eng::Vec3 kBladeGunAt[3] = {{-30, 18, 0}, {30, 18, 0}, {0, 58, 0}};
inline constexpr Vec2 kBladeGunSize{22, 26};
inline constexpr Color kBladeGunColour = Color::rgb(150, 220, 255);
// Extra cannons: three on each side, further out and further back.
inline constexpr eng::Vec3 kLeftCannonAt[3] = {{-44, 4, 0}, {-60, -16, 0}, {-76, -36, 0}};
inline constexpr eng::Vec3 kRightCannonAt[3] = {{44, 4, 0}, {60, -16, 0}, {76, -36, 0}};
inline constexpr Vec2 kCannonSize{14, 38};
inline constexpr Color kCannonColour = Color::rgb(170, 185, 210);
// Wingmen beside the craft.
inline constexpr eng::Vec3 kWingmanAt[2] = {{-120, -30, 0}, {120, -30, 0}};
inline constexpr Vec2 kWingmanSize{40, 46};
inline constexpr float kWingmanRadius = 22;
inline constexpr Color kWingmanColour = Color::rgb(120, 240, 160);
// The magic circle; the manager scales it from 0.5 to 2.
inline constexpr float kMagicCircleRadius = 150;
inline constexpr Color kMagicCircleColour = Color::rgb(200, 120, 255, 150);
inline constexpr float kMagicCircleRing = 8;
// The magic circle's turning rune ring and inner star, in its own units.
inline constexpr int kMagicRunes = 8;
inline constexpr float kMagicRuneRadius = 0.8f;   // of the circle's radius
inline constexpr Vec2 kMagicRuneSize{22, 30};
inline constexpr Color kMagicRuneColour = Color::rgb(230, 180, 255, 190);
inline constexpr float kMagicStarSize = 0.9f;     // of the circle's radius
inline constexpr Color kMagicStarColour = Color::rgb(200, 120, 255, 70);
// The wingmen's rotors.
inline constexpr Vec2 kRotorBlade{44, 6};
inline constexpr Color kRotorColour = Color::rgb(220, 255, 230, 170);

// The laser: a beam from the nose to the edge of the sensing area. The
// manager scales the muzzle flare and the glow by the laser level (the glow
// only across), so these are their level-0 sizes.
inline constexpr float kLaserLength = kCraftSenseRadius - kMuzzle.y;
inline constexpr float kLaserCoreWidth = 10;
inline constexpr float kLaserHitWidth = 34;      // the area that cuts and steals
inline constexpr float kLaserGlowWidth = 10;     // x 2.55, 5, 8.75 by level
inline constexpr float kLaserFlareSize = 26;     // x 1, 2, 3.5 by level
inline constexpr float kLaserTipSize = 30;
inline constexpr Color kLaserCoreColour = Color::rgb(255, 235, 250, 245);
inline constexpr Color kLaserGlowColour = Color::rgb(255, 80, 200, 110);
inline constexpr Color kLaserFlareColour = Color::rgb(255, 150, 225, 200);

// The lightning chain: the orb on the craft the four segments start from,
// their lines (a bright core over a wide glow) and the shape of the bolt.
inline constexpr eng::Vec3 kLightningOrbAt{0, 30, 0};
inline constexpr Vec2 kLightningSize{26, 26};
inline constexpr Color kLightningColour = Color::rgb(200, 220, 255);
inline constexpr eng::Vec3 kLightningSegmentAt[4] = {{0, 8, 0}, {-10, 0, 0}, {10, 0, 0}, {0, -8, 0}};
inline constexpr float kLightningWidth = 4.5f;
inline constexpr float kLightningGlowWidth = 16;
inline constexpr Color kLightningLineColour = Color::rgb(235, 245, 255, 250);
inline constexpr Color kLightningGlowColour = Color::rgb(120, 160, 255, 90);
inline constexpr int kLightningPoints = 10;        // inner points: 12 base points in all
inline constexpr float kLightningArc = 0.55f;      // arc strength
inline constexpr float kLightningArcShift = 0;
inline constexpr float kLightningArcOffset = -5;   // about half the arc's swell at the ends
inline constexpr float kLightningWaves = 1.5f;     // sine periods along the line
inline constexpr float kLightningWave = 7;         // sine amplitude
inline constexpr float kLightningJitter = 2.2f;    // sway step: 0 .. 9 steps a frame
inline constexpr float kLightningPhaseRate = 4;    // redraws a second
// What a bolt leaves on its target: a short-lived "jiguang" spark.
inline constexpr float kLightningHitRadius = 24;
inline constexpr float kLightningHitSeconds = 0.12f;
inline constexpr Color kLightningHitColour = Color::rgb(210, 230, 255, 200);

// ---------------------------------------------------------------- spawner

// Ten spawn points on an ellipse around the holder, just outside the band
// the HUD leaves open, so new enemies walk into view.
inline constexpr float kSpawnRingX = 460;
inline constexpr float kSpawnRingY = 520;

// ---------------------------------------------------------------- enemies

struct EnemyLook {
    const char* name;
    eng::Shape shape;
    Vec2 size;
    int sides;
    float radius;  // solid collider
    Color colour, edge, core;
};
// Up to level 150, to 500, to 1000; above that all three mix.
inline constexpr EnemyLook kEnemyKinds[3] = {
    {"diren", eng::Shape::Circle, {50, 50}, 0, 25, Color::rgb(240, 96, 84), Color::rgb(120, 20, 20),
     Color::rgb(255, 200, 180)},
    {"diren1", eng::Shape::Diamond, {66, 66}, 0, 28, Color::rgb(176, 100, 240), Color::rgb(60, 20, 110),
     Color::rgb(235, 210, 255)},
    {"diren2", eng::Shape::Polygon, {78, 78}, 6, 34, Color::rgb(250, 176, 44), Color::rgb(110, 60, 0),
     Color::rgb(255, 240, 190)},
};
inline constexpr float kEnemyCoreScale = 0.38f;   // the lighter inner mark
// Bar above the enemy: full width is 0.5 x 100, height 0.06 x kEnemyBarHeight.
// Small, so that a crowd's bars and labels do not bury the craft and its shots.
inline constexpr float kEnemyBarAbove = 10;       // above the enemy's top
inline constexpr float kEnemyBarHeight = 90;
inline constexpr float kEnemyBarWidth = 80;       // of the fill sprite; the full bar is half of it
inline constexpr Color kEnemyBarColour = Color::rgb(255, 70, 70);
inline constexpr Color kEnemyBarTrackColour = Color::rgb(10, 10, 14, 200);
inline constexpr float kEnemyLabelAbove = 14;     // hit-point text above the bar
inline constexpr float kEnemyLabelSize = 18;
inline constexpr Color kEnemyLabelColour = Color::rgb(255, 255, 255);
// An opaque halo: the text sits on amber, purple and red bodies alike.
inline constexpr Color kEnemyLabelEdge = Color::rgb(0, 0, 0);

// ---------------------------------------------------------------- boss

// Four times an enemy's width; its touch is felt a little outside its body.
inline constexpr float kBossRadius = 100;          // solid: bullets hit it
inline constexpr float kBossTouchRadius = 108;     // trigger: the craft and the weapons
inline constexpr int kBossSides = 8;
inline constexpr Color kBossColour = Color::rgb(150, 30, 70);
inline constexpr Color kBossEdge = Color::rgb(255, 120, 150);
inline constexpr Color kBossCoreColour = Color::rgb(255, 80, 110);
inline constexpr float kBossCoreScale = 0.42f;
inline constexpr float kBossRingWidth = 10;
// Bar above the boss: full width is 0.5 x kBossBarBase, height 0.06 x kBossBarHeight.
inline constexpr float kBossBarBase = 480;
inline constexpr float kBossBarHeight = 300;
inline constexpr float kBossBarAbove = 22;
inline constexpr Color kBossBarColour = Color::rgb(255, 60, 90);
inline constexpr float kBossLabelAbove = 28;
inline constexpr float kBossLabelSize = 32;
inline constexpr float kBossHitSeconds = 0.2f;     // the hit flash, as long as its own lifetime
inline constexpr Color kBossHitColour = Color::rgb(255, 230, 160, 200);
// Its entrance: the body grows and fades in.
inline constexpr float kBossEntranceSeconds = 0.6f;
inline constexpr float kBossEntranceFrom = 0.25f;  // of its size at the start
// Its defeat: a flash, two rings and shards flying out where it died.
inline constexpr float kBossBurstSeconds = 0.9f;
inline constexpr float kBossBurstSize = 300;
inline constexpr Color kBossBurstFlash = Color::rgb(255, 250, 230, 240);
inline constexpr Color kBossBurstGold = Color::rgb(255, 210, 90, 220);
inline constexpr int kBossShards = 12;
inline constexpr float kBossShardReach = 260;      // how far a shard flies
inline constexpr Vec2 kBossShardSize{18, 34};

// ---------------------------------------------------------------- projectiles

inline constexpr Vec2 kBulletSize{14, 40};
inline constexpr float kBulletRadius = 9;
inline constexpr Color kBulletColour = Color::rgb(255, 236, 110);
inline constexpr Color kBulletEdge = Color::rgb(255, 150, 40);
inline constexpr Color kBulletGlow = Color::rgb(255, 200, 80, 90);
inline constexpr Vec2 kBladeSize{70, 36};
inline constexpr float kBladeRadius = 34;
inline constexpr Color kBladeColour = Color::rgb(170, 230, 255, 220);
inline constexpr float kSmallBladeScale = 0.7f;   // the enhancement launchers' blades
// Where the main blade first cuts it leaves a short-lived cut that steals life.
inline constexpr float kBladeCutRadius = 56;
inline constexpr Color kBladeCutColour = Color::rgb(150, 220, 255, 150);
inline constexpr float kBladeCutRing = 6;
inline constexpr float kShellRadius = 13;
inline constexpr Color kShellColour = Color::rgb(255, 110, 50);
inline constexpr Color kShellEdge = Color::rgb(255, 220, 120);
// Blasts by explosive level 0..3.
inline constexpr float kBlastRadius[4] = {70, 90, 115, 145};
inline constexpr Color kBlastColour[4] = {Color::rgb(255, 190, 80, 120), Color::rgb(255, 160, 60, 130),
                                          Color::rgb(255, 130, 60, 140), Color::rgb(255, 100, 90, 150)};
inline constexpr Color kBlastEdge = Color::rgb(255, 235, 160, 230);
inline constexpr float kBlastEdgeWidth = 6;
// Whirlwinds by whirlwind level 0..3 and their split shots.
inline constexpr float kWhirlwindRadius[4] = {36, 44, 54, 66};
inline constexpr Color kWhirlwindColour[4] = {Color::rgb(110, 240, 220, 200), Color::rgb(90, 220, 255, 200),
                                              Color::rgb(120, 160, 255, 210), Color::rgb(200, 130, 255, 220)};
inline constexpr float kWhirlwindRing = 10;
inline constexpr int kWhirlwindArms = 3;          // the spinning arms the split shots leave from
inline constexpr Color kWhirlwindArmColour = Color::rgb(220, 255, 250, 200);
inline constexpr float kSplitShotRadius = 7;
inline constexpr Color kSplitShotColour = Color::rgb(170, 255, 240);

// ---------------------------------------------------------------- effects

inline constexpr float kBoomSeconds = 0.35f;      // the explosion's show, then Pohuai
inline constexpr float kBoomSize = 64;
inline constexpr float kBoomRing = 8;
inline constexpr float kBoomGrowFrom = 0.5f;
inline constexpr float kBoomGrowTo = 1.5f;
inline constexpr Color kBoomFlashColour = Color::rgb(255, 250, 220, 230);
inline constexpr float kBlastGrowFrom = 0.6f;
inline constexpr float kPopupSize = 28;
inline constexpr Color kPopupColour = Color::rgb(255, 244, 200);
inline constexpr Color kPopupEdge = Color::rgb(150, 20, 20, 230);
inline constexpr Vec2 kGemSize{30, 38};
inline constexpr Color kGemColour = Color::rgb(80, 235, 120);
inline constexpr Color kGemEdge = Color::rgb(220, 255, 230);

// Drawing order, back to front.
inline constexpr int kOrderGrid = -20;
inline constexpr int kOrderMagicCircle = -5;
inline constexpr int kOrderEnemy = 0;
// Bar and label of every enemy share one order, so each enemy's set is drawn
// whole over the sets of older ones, and all of them stay under the shots,
// the gems and the damage numbers; where labels would overlap only the front
// one is drawn. The craft lies over everything in the field.
inline constexpr int kOrderEnemyBar = 2;
inline constexpr int kOrderBossBar = 3;  // the boss's bar and label over the crowd's
inline constexpr int kOrderBlast = 4;
inline constexpr int kOrderShot = 6;
inline constexpr int kOrderEffect = 12;
inline constexpr int kOrderGem = 14;
inline constexpr int kOrderText = 30;
inline constexpr int kOrderCraft = 40;

// ---------------------------------------------------------------- joystick (canvas units)

// The square the HUD keeps free for the joystick.
inline constexpr Rect kJoystickZone{30, 640, 360, 360};
inline constexpr float kJoystickSize = 280;       // radius 0.45 x 280 = 126
inline constexpr eng::Vec2 kJoystickCentre{210, 796};
inline constexpr float kKnobSize = 118;
inline constexpr float kKnobReturn = 0.08f;       // spring-back time constant, seconds
inline constexpr Color kJoystickColour = Color::rgb(255, 255, 255, 34);
inline constexpr Color kJoystickEdge = Color::rgb(255, 255, 255, 110);
inline constexpr Color kKnobColour = Color::rgb(120, 200, 255, 200);
inline constexpr Color kKnobEdge = Color::rgb(235, 248, 255, 230);
// The craft's hit points, at the top of the joystick's square.
inline constexpr Rect kHpChip{30, 944, 360, 56};
inline constexpr Color kHpChipColour = Color::rgb(30, 40, 60, 220);
inline constexpr float kHpCaptionW = 110;
inline constexpr float kHpFont = 40;
inline constexpr float kHpCaptionFont = 28;
inline constexpr Color kHpColour = Color::rgb(120, 240, 140);
// Below this share of the whole, the hit points and the craft's bar warn in red.
inline constexpr double kHpWarnShare = 0.3;
inline constexpr Color kHpWarnColour = Color::rgb(255, 70, 60);
inline constexpr Color kHpCaptionColour = Color::rgb(175, 185, 200);

}  // namespace scene::world
