// The world half of the game scene: the camera, the craft "player" with its
// launchers and the objects the manager shows and hides on it, the spawner
// "direnshuaxin" with the three enemy kinds, the spawn-point holder, every
// template the field spawns (shots, blasts, effects, damage numbers, gems),
// and the joystick under "Canvas". Sizes, places and colours are in
// WorldTuning.h.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "JiaoBen/Bao.h"
#include "JiaoBen/Baolietan.h"
#include "JiaoBen/B1Zhongdan.h"
#include "JiaoBen/Boss1.h"
#include "JiaoBen/Boom.h"
#include "JiaoBen/DiRen.h"
#include "JiaoBen/Direnkouxuetanchuang.h"
#include "JiaoBen/FaSheQi.h"
#include "JiaoBen/FaSheQi1.h"
#include "JiaoBen/FaSheQi2.h"
#include "JiaoBen/JiGuang.h"
#include "JiaoBen/JiGuangFanWei.h"
#include "JiaoBen/MoFaXuanZhuan01.h"
#include "JiaoBen/MoFaXuanZhuan02.h"
#include "JiaoBen/ShanDian.h"
#include "JiaoBen/ShanDian1.h"
#include "JiaoBen/ShanDian2.h"
#include "JiaoBen/ShanDian3.h"
#include "JiaoBen/Xuanzhuan.h"
#include "JiaoBen/Zhujixuanzhuan.h"
#include "JiaoBen/ZidongXiaoshi.h"
#include "JiaoBen/Ziyanwuqi.h"
#include "scene/BossShow.h"
#include "scene/GameScene.h"
#include "JiaoBen/LvBaoShi.h"
#include "platform/physics/Physics.h"
#include "JiaoBen/PlayYiDong.h"
#include "JiaoBen/Player.h"
#include "platform/draw/Drawables.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/Stick.h"
#include "platform/ui/Ui.h"
#include "scene/WorldTuning.h"
#include "JiaoBen/ZhiDan.h"
#include "JiaoBen/ZidanButton.h"
#include "JiaoBen/ZidanXuanfeng.h"

namespace scene {

namespace {

using namespace eng;
using namespace scene::world;

// ---------------------------------------------------------------- editor-side helpers

// Keeps its object level and at a fixed world offset from its parent,
// whatever the parent's turn (the craft's bar stays under the craft).
class KeepUpright : public Component {
public:
    // Added in world axes, so the parent's heading never turns it. Whoever sets it should use the
    // same value as the object's local position, as buildCraft does with kCraftBarAt, or the
    // object jumps at its first update.
    Vec3 offset;
    // Works from the parent's world position each time instead of correcting the last result, so
    // no error builds up. An object without a parent is left where it is.
    void onUpdate() override {
        GameObject* p = gameObject().parent();
        if (!p) return;
        transform().setPosition(p->transform().position() + offset);
        transform().setRotation(Quat::identity());
    }
};

// A short show for an effect: grows from `from` to `to` times its size and
// fades out over `seconds`.
class GrowAndFade : public Component {
public:
    float seconds = 0.3f;
    float from = 1, to = 1;
    // At once, so its first drawing is already its start.
    void onCreate() override {
        if (auto* s = gameObject().getComponent<SpriteRenderer>()) alpha_ = s->color.a;
        apply();
    }
    void onUpdate() override {
        age_ += engine().time().deltaTime;
        apply();
    }

private:
    float age_ = 0;
    float alpha_ = 1;
    // Size runs in a straight line over k, while alpha falls with the square of k, so the effect
    // stays bright early and drops off late. With from 1, to 3 and half the time gone, k is 0.5:
    // the scale is 2 and alpha is still 0.75 of its start.
    void apply() {
        float k = seconds > 0 ? age_ / seconds : 1;
        if (k > 1) k = 1;
        float s = from + (to - from) * k;
        // The scale reaches the children too, but the fade below touches only this object's own
        // sprite. A child that must fade needs a GrowAndFade of its own.
        transform().localScale = {s, s, 1};
        if (auto* r = gameObject().getComponent<SpriteRenderer>()) r->color.a = alpha_ * (1 - k * k);
    }
};

// Flies from its place to `to` (local), slowing, and fades out over `seconds`.
class FlyOut : public Component {
public:
    Vec3 to;
    float seconds = 0.5f;
    void onCreate() override {
        from_ = transform().localPosition;
        if (auto* s = gameObject().getComponent<SpriteRenderer>()) alpha_ = s->color.a;
        apply();
    }
    void onUpdate() override {
        age_ += engine().time().deltaTime;
        apply();
    }

private:
    void apply() {
        const float k = seconds > 0 ? std::min(age_ / seconds, 1.0f) : 1.0f;
        const float eased = 1 - (1 - k) * (1 - k);
        transform().localPosition = from_ + (to - from_) * eased;
        if (auto* s = gameObject().getComponent<SpriteRenderer>()) s->color.a = alpha_ * (1 - k);
    }
    Vec3 from_;
    float age_ = 0;
    float alpha_ = 1;
};

// A damage number fades as it nears the craft, so the craft shows through
// a struck crowd; gone within kPopupClearRadius, whole beyond kPopupWholeRadius.
class FadeNearCraft : public Component {
public:
    void onCreate() override {
        if (auto* t = gameObject().getComponent<WorldText>()) colour_ = t->color, edge_ = t->outline;
        apply();
    }
    void onUpdate() override { apply(); }

private:
    void apply() {
        auto* t = gameObject().getComponent<WorldText>();
        const Player* p = Player::player();
        if (!t || !p) return;
        const Vec3 a = transform().position(), b = p->transform().position();
        const float d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
        const float k = std::clamp((d - kPopupClearRadius) / (kPopupWholeRadius - kPopupClearRadius), 0.0f, 1.0f);
        t->color.a = colour_.a * k;
        t->outline.a = edge_.a * k;
        t->enabled = k > 0;
    }
    Color colour_, edge_;
};

// The craft's hull flashes when its hit points drop, at most every
// kCraftFlashEvery seconds of game time, and its dark rim glows red with it.
class CraftHitFlash : public Component {
public:
    Ref<SpriteRenderer> hull, rim;
    void onStart() override {
        if (const Player* p = gameObject().getComponent<Player>()) last_ = p->playHp;
        if (SpriteRenderer* h = hull.get()) hullColour_ = h->color;
        if (SpriteRenderer* r = rim.get()) rimColour_ = r->color;
    }
    void onUpdate() override {
        const Player* p = gameObject().getComponent<Player>();
        if (!p) return;
        const float dt = engine().time().deltaTime;
        since_ += dt;
        left_ = std::max(0.0f, left_ - dt);
        if (p->playHp < last_ && since_ >= kCraftFlashEvery) {
            left_ = kCraftFlashSeconds;
            since_ = 0;
        }
        last_ = p->playHp;
        const bool on = left_ > 0;
        if (SpriteRenderer* h = hull.get()) h->color = on ? kCraftFlashColour : hullColour_;
        if (SpriteRenderer* r = rim.get())
            r->color = on ? Color{kCraftFlashColour.r, kCraftFlashColour.g, kCraftFlashColour.b, 0.8f} : rimColour_;
    }
    bool flashing() const { return left_ > 0; }

private:
    int32_t last_ = 0;
    float since_ = kCraftFlashEvery, left_ = 0;
    Color hullColour_, rimColour_;
};

// Removes its object a fixed time after its start.
class Lifetime : public Component {
public:
    float seconds = 0.1f;
    // The delay is counted from the start of the copy, not from its creation by the builder.
    // Templates that also fade give both components the same seconds, so the object goes when it
    // has just become invisible.
    void onStart() override { engine().destroy(gameObject(), seconds); }
};

// The first time its object touches an enemy it leaves a copy of `left`
// there (the blade's lingering cut).
class LeaveOnFirstTouch : public Component {
public:
    Template left;
    // An empty template or an object with another tag does not use up the one touch; only an enemy
    // does, and the boss counts as it carries the same tag. The flag is set before the copy is
    // made, so a second touch can't leave another. The copy takes the blade's place and turn, not
    // the enemy's.
    void onOverlapBegin(GameObject& other) override {
        if (done_ || !left || !other.compareTag("diren")) return;
        done_ = true;
        engine().instantiate(left, transform().position(), transform().rotation());
    }

private:
    bool done_ = false;
};

// A wider, fainter copy of a line on the parent object, for a glow under it.
class LineGlow : public Component {
public:
    // Copies only the on/off state and the points; width, colour and sorting order stay the glow's
    // own. The source must be on the direct parent, and the glow object must sit on it without
    // offset or turn so that both lines coincide.
    void onUpdate() override {
        GameObject* p = gameObject().parent();
        LineRenderer* from = p ? p->getComponent<LineRenderer>() : nullptr;
        LineRenderer* to = gameObject().getComponent<LineRenderer>();
        if (!from || !to) return;
        to->enabled = from->enabled;
        to->setPositionCount(from->positionCount());
        // The count is set first so that every index written here exists, and so that points left
        // from a longer line are dropped.
        for (int i = 0; i < from->positionCount(); ++i) to->setPosition(i, from->getPosition(i));
    }
};

// Returns the new renderer so that callers can set what only some shapes use, such as `ringWidth`
// for a ring or `sides` for a polygon. The default edge is fully transparent and has no width,
// which means no outline.
SpriteRenderer& sprite(GameObject& o, Shape shape, Vec2 size, Color c, int order, Color edge = {0, 0, 0, 0},
                       float edgeWidth = 0) {
    auto& s = o.addComponent<SpriteRenderer>();
    s.shape = shape;
    s.size = size;
    s.color = c;
    s.sortingOrder = order;
    s.outline = edge;
    s.outlineWidth = edgeWidth;
    return s;
}

// `at` is relative to the parent, so it is given in the parent's turned frame and moves and turns
// with it.
GameObject& child(GameObject& parent, const std::string& name, Vec3 at) {
    GameObject& o = parent.engine().createObject(name, &parent);
    o.transform().localPosition = at;
    return o;
}

// Gives the object a body that is moved by code and not pushed by contacts. Pass `trigger` as true
// for areas that only report what is inside them, and false for shots and other bodies.
void kinematicCircle(GameObject& o, float radius, bool trigger) {
    o.addComponent<RigidBody2D>().kind = BodyKind::Kinematic;
    auto& c = o.addComponent<CircleCollider2D>();
    c.radius = radius;
    c.isTrigger = trigger;
}

// ---------------------------------------------------------------- templates

// An enemy's explosion: a flash and a ring of its colour that spreads and fades.
Template effectTemplate(const std::string& name, Color colour, float size) {
    // Colour and size are captured by value, so the builder does not depend on arguments that end
    // with this call. The builders below follow the same rule.
    return Template(name, [colour, size](GameObject& root) {
        auto& ring = sprite(root, Shape::Ring, {size, size}, colour, kOrderEffect);
        ring.ringWidth = kBoomRing;
        auto& g = root.addComponent<GrowAndFade>();
        g.seconds = kBoomSeconds;
        g.from = kBoomGrowFrom;
        g.to = kBoomGrowTo;
        // As a child of the ring, the flash has the ring's growth multiplied into its own
        // shrinking scale.
        GameObject& flash = child(root, "shan", {});
        sprite(flash, Shape::Circle, {size * 0.5f, size * 0.5f}, kBoomFlashColour, kOrderEffect + 1);
        auto& f = flash.addComponent<GrowAndFade>();
        // The flash is over after 0.6 of the ring's time. It then stays at alpha 0 until the root
        // is removed and takes it along.
        f.seconds = kBoomSeconds * 0.6f;
        f.from = 1;
        f.to = 0.3f;
        // The effect's end removes it, as an animation event would.
        root.addComponent<Boom>().invoke("Pohuai", kBoomSeconds);
    });
}

Template popupTemplate() {
    return Template("kouxueliangwuti", [](GameObject& root) {
        auto& text = root.addComponent<WorldText>();
        text.fontSize = kPopupSize;
        text.color = kPopupColour;
        text.outline = kPopupEdge;
        text.sortingOrder = kOrderText;
        // Where numbers of a struck crowd overlap, only the front one is read.
        text.declutter = true;
        root.addComponent<Direnkouxuetanchuang>().quxuetext = &text;
        root.addComponent<FadeNearCraft>();
    });
}

Template gemTemplate() {
    return Template("lvbaoshi", [](GameObject& root) {
        sprite(root, Shape::Diamond, kGemSize, kGemColour, kOrderGem, kGemEdge, 3);
        root.addComponent<LvBaoShi>();
    });
}

// A hit-point bar over an enemy or the boss: a dark track, the fill scaled
// from its left end (x 0.5 and y 0.06 when full, as the game sets it), and the
// hit-point label above.
struct HitPointBarLook {
    // Owners compute it from half their drawn height or their radius plus a margin, so a bigger
    // body carries its bar higher without further changes.
    float top;                     // of the bar, above the owner's centre
    // Given before scaling because a full bar has scale 0.5 by 0.06. A fill 200 wide and 100 high
    // is therefore drawn 100 by 6 when full.
    float fillWidth, fillHeight;   // of the fill sprite before its scale
    // Added to the whole width and height, so half of it shows on each side: {4, 4} leaves a
    // margin of 2 all round.
    Vec2 trackPad;                 // the track's margin round the full bar
    Color fill;
    int order;
    // The label's height is counted from the bar's centre line, not from the owner's centre.
    float labelAbove, labelSize;
    bool declutter;                // thinned where labels of a crowd overlap
};
// What the owner needs to keep up to date. `bar` is the empty object whose scale is changed, not
// the sprite below it.
struct HitPointBar {
    GameObject* bar;
    WorldText* label;
};

HitPointBar hitPointBar(GameObject& root, const HitPointBarLook& look) {
    // The width of the full bar on screen, since x scale 0.5 means full. Changing that scale means
    // changing this factor and the starting scale below together.
    const float full = look.fillWidth * 0.5f;
    GameObject& track = child(root, "xuetiaodi", {0, look.top, 0});
    sprite(track, Shape::Rectangle, {full + look.trackPad.x, 0.06f * look.fillHeight + look.trackPad.y},
           kEnemyBarTrackColour, look.order);
    // Scaled from its left end: the sprite sits half a width to the right.
    GameObject& bar = child(root, "xuetiao", {-full * 0.5f, look.top, 0});
    // Full until the owner's first update sets it: a new copy is drawn once before that.
    bar.transform().localScale = {0.5f, 0.06f, 1};
    // The offset puts the fill's left end on the bar's origin. With fillWidth 200, full is 100 and
    // the bar stands at -50; the fill's centre is 100 * 0.5 = 50 further right, so it covers -50
    // to 50. At x scale 0.25 it covers -50 to 0, with the left end unmoved.
    GameObject& fill = child(bar, "xuetiao_tu", {full, 0, 0});
    sprite(fill, Shape::Rectangle, {look.fillWidth, look.fillHeight}, look.fill, look.order);

    GameObject& labelObj = child(root, "hpxianshi", {0, look.top + look.labelAbove, 0});
    auto& text = labelObj.addComponent<WorldText>();
    text.fontSize = look.labelSize;
    text.color = kEnemyLabelColour;
    text.outline = kEnemyLabelEdge;
    text.sortingOrder = look.order;
    text.declutter = look.declutter;
    return {&bar, &text};
}

// The popup and gem templates are passed in so that all enemy kinds share them. The explosion is
// made here because it takes the colour of its kind.
Template enemyTemplate(const EnemyLook& look, const Template& popup, const Template& gem) {
    Template boom = effectTemplate(std::string(look.name) + "_boom", look.colour, kBoomSize);
    return Template(look.name, [look, popup, gem, boom](GameObject& root) {
        root.setTag("diren");
        // Dynamic, so a crowd presses round the craft instead of piling up on one point.
        auto& body = root.addComponent<RigidBody2D>();
        body.kind = BodyKind::Dynamic;
        // Contacts in a crowd would otherwise turn the body, and with it the bar and label that
        // hang on it.
        body.fixedRotation = true;
        root.addComponent<CircleCollider2D>().radius = look.radius;
        auto& s = sprite(root, look.shape, look.size, look.colour, kOrderEnemy, look.edge, 3);
        // A look with 0 sides keeps the renderer's default, so shapes that have no use for the
        // number can leave it at 0.
        s.sides = look.sides > 0 ? look.sides : s.sides;

        GameObject& core = child(root, "hexin", {});
        // The same shape as the body, smaller and one sorting step higher, so it lies on top. It
        // has to copy the side count below, or a polygon's core would not match its body.
        auto& cs = sprite(core, look.shape, look.size * kEnemyCoreScale, look.core, kOrderEnemy + 1);
        cs.sides = s.sides;

        // With a body 60 high the bar lies 30 plus kEnemyBarAbove over the centre, clear of the
        // outline whatever the kind's size.
        HitPointBar hp = hitPointBar(root, {look.size.y * 0.5f + kEnemyBarAbove, kEnemyBarWidth, kEnemyBarHeight,
                                            {4, 4}, kEnemyBarColour, kOrderEnemyBar, kEnemyLabelAbove,
                                            kEnemyLabelSize, true});

        // The bar and label belong to this very enemy, while the explosion, gem and popup are
        // templates to be copied later.
        auto& d = root.addComponent<DiRen>();
        d.xuetiao = hp.bar;
        d.hpxianshi = hp.label;
        d.boom = boom;
        d.lvbaoshi = gem;
        d.kouxueliangwuti = popup;
    });
}

// The boss's hit flash: a ring round its body that spreads and fades.
Template bossHitTemplate() {
    return Template("boss1zhongdan", [](GameObject& root) {
        // Starts at the body's own diameter and spreads to 1.25 times that, so the flash appears
        // to come off the boss's edge.
        auto& ring = sprite(root, Shape::Ring, {kBossRadius * 2, kBossRadius * 2}, kBossHitColour, kOrderEffect);
        ring.ringWidth = kBossRingWidth;
        auto& g = root.addComponent<GrowAndFade>();
        g.seconds = kBossHitSeconds;
        g.from = 1;
        g.to = 1.25f;
        root.addComponent<B1Zhongdan>();
    });
}

// The boss's defeat where it died: a flash, two rings spreading at their own
// pace and shards flying out, all fading; its end removes it, as the
// enemies' explosions are removed.
Template bossBurstTemplate() {
    return Template("boss1_boom", [](GameObject& root) {
        auto grow = [](GameObject& o, float seconds, float from, float to) {
            auto& g = o.addComponent<GrowAndFade>();
            g.seconds = seconds;
            g.from = from;
            g.to = to;
        };
        GameObject& flash = child(root, "shan", {});
        sprite(flash, Shape::Circle, {kBossBurstSize * 0.6f, kBossBurstSize * 0.6f}, kBossBurstFlash, kOrderEffect + 2);
        grow(flash, kBossBurstSeconds * 0.4f, 0.4f, 1.5f);
        GameObject& outer = child(root, "huan0", {});
        sprite(outer, Shape::Ring, {kBossBurstSize, kBossBurstSize}, kBossEdge, kOrderEffect + 1).ringWidth = 14;
        grow(outer, kBossBurstSeconds * 0.7f, 0.3f, 1.7f);
        GameObject& inner = child(root, "huan1", {});
        sprite(inner, Shape::Ring, {kBossBurstSize * 0.7f, kBossBurstSize * 0.7f}, kBossBurstGold, kOrderEffect + 1)
            .ringWidth = 8;
        grow(inner, kBossBurstSeconds, 0.2f, 2.0f);
        for (int k = 0; k < kBossShards; ++k) {
            const float a = 2 * kPi * static_cast<float>(k) / kBossShards;
            const Vec3 dir{std::sin(a), std::cos(a), 0};
            GameObject& shard = child(root, "sui" + std::to_string(k), dir * (kBossRadius * 0.5f));
            shard.transform().setLocalEulerAngles({0, 0, -a * eng::kRad2Deg});
            sprite(shard, Shape::Diamond, kBossShardSize, k % 2 ? kBossBurstGold : kBossEdge, kOrderEffect + 1);
            auto& fly = shard.addComponent<FlyOut>();
            fly.to = dir * kBossShardReach;
            fly.seconds = kBossBurstSeconds;
        }
        root.addComponent<Boom>().invoke("Pohuai", kBossBurstSeconds);
    });
}

// Tagged as an enemy: the craft senses it, turns to it and fires at it, and
// touching it also costs the craft the enemies' contact damage.
Template bossTemplate() {
    Template boom = bossBurstTemplate();
    Template hit = bossHitTemplate();
    return Template("boss1", [boom, hit](GameObject& root) {
        root.setTag("diren");
        root.addComponent<RigidBody2D>().kind = BodyKind::Kinematic;
        root.addComponent<CircleCollider2D>().radius = kBossRadius;
        auto& touch = root.addComponent<CircleCollider2D>();
        touch.radius = kBossTouchRadius;
        touch.isTrigger = true;
        auto& s = sprite(root, Shape::Polygon, {kBossRadius * 2, kBossRadius * 2}, kBossColour, kOrderEnemy, kBossEdge,
                         5);
        s.sides = kBossSides;
        GameObject& core = child(root, "hexin", {});
        auto& cs = sprite(core, Shape::Polygon, {kBossRadius * 2 * kBossCoreScale, kBossRadius * 2 * kBossCoreScale},
                          kBossCoreColour, kOrderEnemy + 1);
        cs.sides = kBossSides;
        GameObject& halo = child(root, "guanghuan", {});
        auto& ring = sprite(halo, Shape::Ring, {kBossTouchRadius * 2, kBossTouchRadius * 2}, kBossEdge,
                            kOrderEnemy + 1);
        ring.ringWidth = 4;

        HitPointBar hp = hitPointBar(root, {kBossRadius + kBossBarAbove, kBossBarBase, kBossBarHeight, {8, 6},
                                            kBossBarColour, kOrderBossBar, kBossLabelAbove, kBossLabelSize, false});

        auto& b = root.addComponent<Boss1>();
        b.xuetiao = hp.bar;
        b.hpxianshi = hp.label;
        b.boom = boom;
        b.boss1zhongdan = hit;
        b.pengzhuangjuli = kBossTouchRadius + kCraftBodyRadius;
        auto& entrance = root.addComponent<BossEntrance>();  // after Boss1, which reads its level
        entrance.seconds = kBossEntranceSeconds;
        entrance.from = kBossEntranceFrom;
    });
}

Template bulletTemplate() {
    return Template("zidan", [](GameObject& root) {
        root.setTag("zidan");
        kinematicCircle(root, kBulletRadius, false);
        sprite(root, Shape::Rectangle, kBulletSize, kBulletColour, kOrderShot, kBulletEdge, 3);
        // Local y points along the flight, so the negative offset puts the glow towards the tail,
        // and the lower sorting order puts it behind the bullet.
        GameObject& glow = child(root, "guang", {0, -kBulletSize.y * 0.35f, 0});
        sprite(glow, Shape::Circle, {kBulletSize.x * 2.4f, kBulletSize.x * 2.4f}, kBulletGlow, kOrderShot - 1);
        root.addComponent<ZhiDan>().zidanxiaoshiTime = 0.4f;
    });
}

// The blade's lingering cut: a "ziyan" area for 0.8 s that steals life while
// enemies stand in it (the enemies' own tick cuts them).
Template bladeCutTemplate() {
    return Template("ziyanxiaoshi", [](GameObject& root) {
        root.setTag("ziyan");
        // A trigger, so enemies can stand inside the cut without being stopped by it.
        kinematicCircle(root, kBladeCutRadius, true);
        auto& ring = sprite(root, Shape::Ring, {kBladeCutRadius * 2, kBladeCutRadius * 2}, kBladeCutColour,
                            kOrderBlast);
        ring.ringWidth = kBladeCutRing;
        auto& g = root.addComponent<GrowAndFade>();
        // Has to match how long the area lasts, or the ring would fade before or after the cut
        // ends.
        g.seconds = 0.8f;
        g.from = 0.6f;
        g.to = 1.1f;
        root.addComponent<ZidongXiaoshi>();
    });
}

// A blade flies on its own and marks what it sweeps over; the enemies' own
// tick does the cutting. The main launcher's blade leaves a cut where it
// first strikes.
Template bladeTemplate(const char* name, float scale, const Template& cut) {
    return Template(name, [scale, cut](GameObject& root) {
        root.setTag("ziyan");
        // The scale goes into the collider here and into the sprite below alike, so a small blade
        // strikes no wider than it looks.
        kinematicCircle(root, kBladeRadius * scale, true);
        sprite(root, Shape::Triangle, kBladeSize * scale, kBladeColour, kOrderShot);
        root.addComponent<Ziyanwuqi>();
        // An empty template means no cut: the secondary launchers' small blade is built that way
        // and does not get the component at all.
        if (cut) root.addComponent<LeaveOnFirstTouch>().left = cut;
    });
}

// `level` picks the name, radius and colour from tables of four, so it must be 0 to 3; 0 is the
// plain blast.
Template blastTemplate(int level) {
    static const char* names[4] = {"baoliedan", "qianghuabaolie01", "qianghuabaolie02", "qianghuabaolie03"};
    return Template(names[level], [level](GameObject& root) {
        root.setTag("zidan");
        kinematicCircle(root, kBlastRadius[level], false);
        root.addComponent<Baolietan>();
        // The glow sits on a child so that its growth does not scale the root, which carries the
        // collider.
        GameObject& glow = child(root, "guang", {});
        // At scale 1 the disc is as wide as the collider. It ends at 1.1, a tenth beyond the area
        // that strikes.
        float d = kBlastRadius[level] * 2;
        sprite(glow, Shape::Circle, {d, d}, kBlastColour[level], kOrderBlast, kBlastEdge, kBlastEdgeWidth);
        auto& g = glow.addComponent<GrowAndFade>();
        g.seconds = 0.55f;
        g.from = kBlastGrowFrom;
        g.to = 1.1f;
    });
}

Template shellTemplate() {
    Template blasts[4] = {blastTemplate(0), blastTemplate(1), blastTemplate(2), blastTemplate(3)};
    // The four blasts are copied into the builder one by one, because the array itself ends with
    // this function.
    return Template("baolie", [b0 = blasts[0], b1 = blasts[1], b2 = blasts[2], b3 = blasts[3]](GameObject& root) {
        root.setTag("zidan");
        kinematicCircle(root, kShellRadius, false);
        sprite(root, Shape::Circle, {kShellRadius * 2, kShellRadius * 2}, kShellColour, kOrderShot, kShellEdge, 3);
        // Bao holds the blast for each level and ZhiDan moves the shell, so both components are
        // needed on the same object.
        auto& bao = root.addComponent<Bao>();
        bao.baoliedan = b0;
        bao.qianghuabaolie01 = b1;
        bao.qianghuabaolie02 = b2;
        bao.qianghuabaolie03 = b3;
        root.addComponent<ZhiDan>().zidanxiaoshiTime = 0.3f;  // the shell's mover
    });
}

Template splitShotTemplate() {
    return Template("xuanfengfenliezidan", [](GameObject& root) {
        root.setTag("zidan");
        kinematicCircle(root, kSplitShotRadius, false);
        sprite(root, Shape::Circle, {kSplitShotRadius * 2, kSplitShotRadius * 2}, kSplitShotColour, kOrderShot);
        root.addComponent<ZhiDan>().zidanxiaoshiTime = 0.6f;
    });
}

// `level` must be 0 to 3, as for the blasts. The split shot is the same at every level, so one
// template is passed in and shared.
Template whirlwindTemplate(int level, const Template& split) {
    static const char* names[4] = {"xuanfeng", "xuanfengqianghua01", "xuanfengqianghua02", "xuanfengqianghua03"};
    return Template(names[level], [level, split](GameObject& root) {
        root.setTag("zidan");
        kinematicCircle(root, kWhirlwindRadius[level], false);
        float d = kWhirlwindRadius[level] * 2;
        auto& ring = sprite(root, Shape::Ring, {d, d}, kWhirlwindColour[level], kOrderShot);
        ring.ringWidth = kWhirlwindRing;
        root.addComponent<ZidanXuanfeng>();
        // The split shots come out of the whirlwind's spinning arms, so they
        // spray round it.
        GameObject& emitter = child(root, "fenlie", {});
        // The emitter fires from the same object that spins, so its shots take the turn it has at
        // that moment. Moving either component to another object would break the spray.
        emitter.addComponent<FaSheQi2>().xuanfengfenliezidan = split;
        emitter.addComponent<Xuanzhuan>();
        for (int k = 0; k < kWhirlwindArms; ++k) {
            GameObject& arm = child(emitter, "bi" + std::to_string(k), {});
            // Spreads the arms evenly: with 4 arms they stand at 0, 90, 180 and 270 degrees.
            arm.transform().setLocalEulerAngles({0, 0, 360.0f * static_cast<float>(k) / kWhirlwindArms});
            // The offset is in the arm's own frame, so turning the arm alone carries its tip to
            // the right place round the ring.
            GameObject& tip = child(arm, "bi_tu", {0, d * 0.32f, 0});
            sprite(tip, Shape::Triangle, {d * 0.22f, d * 0.5f}, kWhirlwindArmColour, kOrderShot + 1);
        }
    });
}

// ---------------------------------------------------------------- the field

void buildCamera(Engine& e) {
    GameObject& cam = e.createObject("Main Camera");
    // The field lies at z 0, so the camera must stand off along z to see it.
    cam.transform().localPosition = {0, 0, kCameraZ};
    auto& c = cam.addComponent<Camera>();
    c.orthoSize = kCameraOrthoSize;
    c.background = kFieldBackground;
}

void buildGrid(Engine& e) {
    GameObject& grid = e.createObject("beijing");
    // Taken from the movement code's own constants, so the drawn field and those limits cannot
    // drift apart.
    const float fx = PlayYiDong::kFieldHalfWidth, fy = PlayYiDong::kFieldHalfHeight;
    const float w = 2 * fx, h = 2 * fy;
    int i = 0;
    // The extra 1 absorbs rounding from repeated adding, so the line on the far edge is not lost.
    // With a half width of 1000 and a step of 250 this gives nine lines, from -1000 to 1000. A
    // step that does not divide the width leaves the last line short of the edge.
    for (float x = -fx; x <= fx + 1; x += kGridStep) {
        GameObject& l = child(grid, "xian" + std::to_string(i++), {x, 0, 0});
        sprite(l, Shape::Rectangle, {kGridLine, h}, kGridColour, kOrderGrid);
    }
    // `i` runs on from the first loop, so every line keeps a name of its own.
    for (float y = -fy; y <= fy + 1; y += kGridStep) {
        GameObject& l = child(grid, "xian" + std::to_string(i++), {0, y, 0});
        sprite(l, Shape::Rectangle, {w, kGridLine}, kGridColour, kOrderGrid);
    }
    const Vec3 edges[4] = {{-fx, 0, 0}, {fx, 0, 0}, {0, -fy, 0}, {0, fy, 0}};
    for (int k = 0; k < 4; ++k) {
        GameObject& l = child(grid, "bianjie" + std::to_string(k), edges[k]);
        // The first two edges are upright, the last two lie flat. Each is 12 longer than the side,
        // because the edges it meets stick out by half their thickness, 6, at either end; without
        // that the corners would show notches.
        Vec2 size = k < 2 ? Vec2{12, h + 12} : Vec2{w + 12, 12};
        sprite(l, Shape::Rectangle, size, kFieldEdgeColour, kOrderGrid + 1);
    }
}

// The object is hidden before callers add components or children to it, so it does not show until
// setActive is called on it.
GameObject& hiddenChild(GameObject& parent, const std::string& name, Vec3 at) {
    GameObject& o = child(parent, name, at);
    o.setActive(false);
    return o;
}

// The laser: "jiguangwuqiwuti" lies along the craft's heading from the nose
// to the edge of the sensing area, so it reaches as far as the craft senses.
// It is the beam's area too: tag "jiguang" for the enemies, its range for the
// life steal. Its muzzle flare and glow are what the laser level enlarges.
void buildLaser(GameObject& craft) {
    // The object's origin is the middle of the beam, so half the length is added to the muzzle's
    // place. With the muzzle at 40 and a length of 400 the centre is at 240 and the beam runs from
    // 40 to 440.
    GameObject& beam = hiddenChild(craft, "jiguangwuqiwuti", {0, kMuzzle.y + kLaserLength * 0.5f, 0});
    beam.setTag("jiguang");
    beam.addComponent<RigidBody2D>().kind = BodyKind::Kinematic;
    auto& area = beam.addComponent<BoxCollider2D>();
    // The area that strikes has its own width, apart from the drawn core and glow, so the look can
    // change without changing the hits.
    area.size = {kLaserHitWidth, kLaserLength};
    area.isTrigger = true;
    beam.addComponent<JiGuang>();
    beam.addComponent<JiGuangFanWei>();
    sprite(beam, Shape::Rectangle, {kLaserCoreWidth, kLaserLength}, kLaserCoreColour, kOrderShot + 1);

    GameObject& glow = child(beam, "liziqianghua01", {});
    sprite(glow, Shape::Rectangle, {kLaserGlowWidth, kLaserLength}, kLaserGlowColour, kOrderShot);
    // Minus half the length from the middle is the muzzle end; the tip below uses plus half for
    // the far end. Both must follow if kLaserLength is used differently.
    GameObject& flare = child(beam, "jiguangqianghua01", {0, -kLaserLength * 0.5f, 0});
    sprite(flare, Shape::Circle, {kLaserFlareSize, kLaserFlareSize}, kLaserFlareColour, kOrderShot + 2);
    GameObject& tip = child(beam, "jiguangduan", {0, kLaserLength * 0.5f, 0});
    sprite(tip, Shape::Circle, {kLaserTipSize, kLaserTipSize}, kLaserGlowColour, kOrderShot + 1);
}

Template lightningHitTemplate() {
    return Template("shandiankouxuewuti", [](GameObject& root) {
        // The same tag as the laser beam, so code that goes by the tag treats both alike.
        root.setTag("jiguang");
        kinematicCircle(root, kLightningHitRadius, true);
        // The radius is used as the full width here, so the spark starts well inside the circle
        // that strikes. At its largest, 1.6 times, it still covers only 0.8 of that circle's
        // width.
        sprite(root, Shape::Circle, {kLightningHitRadius, kLightningHitRadius}, kLightningHitColour, kOrderShot + 2);
        auto& g = root.addComponent<GrowAndFade>();
        g.seconds = kLightningHitSeconds;
        g.from = 0.6f;
        g.to = 1.6f;
        // The same time as the fade, so the circle stops striking when the spark has vanished.
        root.addComponent<Lifetime>().seconds = kLightningHitSeconds;
    });
}

// The lightning chain: four segments start from the orb "shandianwuti" on the
// craft (shown with the weapon). Each segment is its own visible object; the
// craft shows it for the enemies in range and hides it, which also stops it.
template <class Segment>
void lightningSegment(GameObject& orb, const char* name, Vec3 at, const Template& hit) {
    // The four segment types are separate classes with the same field names, which is why this is
    // a template. A field renamed in one of them stops the build here.
    GameObject& o = child(orb, name, at);
    auto& line = o.addComponent<LineRenderer>();
    line.width = kLightningWidth;
    line.color = kLightningLineColour;
    // Over the damage numbers: a struck crowd is covered in them, and the
    // bolts are what shows the weapon at work.
    line.sortingOrder = kOrderText + 1;
    auto& s = o.addComponent<Segment>();
    // The segment refers to its own object, the one that is shown and hidden, and not to the orb.
    s.shandianwuqi = &o;
    s.shandiankouxuewuti = hit;
    // All segments share these shape settings; only type, name and place differ from one to the
    // next.
    s.DianShu = kLightningPoints;
    s.DianHu = true;
    s.useSine = true;
    s.BaiDong = true;
    s.X = true;
    s.Y = true;
    s._DianhuGonglv = kLightningArc;
    s._PianyiZhongxin = kLightningArcShift;
    s._Tiaozheng = kLightningArcOffset;
    s._SineScaleX = kLightningWaves;
    s._SineScaleY = kLightningWave;
    s._SuijiChicun = kLightningJitter;
    s._Speed = kLightningPhaseRate;
    // Has to be a direct child of the line's object, without offset, as LineGlow looks for its
    // source there.
    GameObject& glow = child(o, "guang", {});
    auto& g = glow.addComponent<LineRenderer>();
    g.width = kLightningGlowWidth;
    g.color = kLightningGlowColour;
    // Far lower than the bolt's own order, so the wide glow does not wash out the damage numbers.
    g.sortingOrder = kOrderShot + 1;
    glow.addComponent<LineGlow>();
}

void buildLightning(GameObject& craft) {
    const Template hit = lightningHitTemplate();
    // The segments hang on this hidden orb, so none can be seen until the orb itself is shown.
    GameObject& orb = hiddenChild(craft, "shandianwuti", kLightningOrbAt);
    sprite(orb, Shape::Diamond, kLightningSize, kLightningColour, kOrderCraft + 2);
    lightningSegment<ShanDian>(orb, "shandian", kLightningSegmentAt[0], hit);
    lightningSegment<ShanDian1>(orb, "shandian1", kLightningSegmentAt[1], hit);
    lightningSegment<ShanDian2>(orb, "shandian2", kLightningSegmentAt[2], hit);
    lightningSegment<ShanDian3>(orb, "shandian3", kLightningSegmentAt[3], hit);

    // The lightning level's marks beside the orb.
    const char* marks[3] = {"shandianqianghuawuti01", "shandianqianghuawuti02", "shandianqianghuawuti03"};
    const Vec3 markAt[3] = {{-22, -4, 0}, {22, -4, 0}, {0, -30, 0}};
    for (int i = 0; i < 3; ++i) {
        // Children of the craft and not of the orb, so each can be shown on its own. Their places
        // are therefore counted from the craft's centre.
        GameObject& g = hiddenChild(craft, marks[i], markAt[i]);
        sprite(g, Shape::Diamond, kLightningSize, kLightningColour, kOrderCraft + 2);
    }
}

void buildCraft(Engine& e, GameObject& holder) {
    const Template bullet = bulletTemplate();
    const Template blade = bladeTemplate("ziyanwuqi", 1, bladeCutTemplate());
    const Template smallBlade = bladeTemplate("ziyan", kSmallBladeScale, Template());
    const Template split = splitShotTemplate();

    GameObject& craft = e.createObject("player");
    craft.setTag("Player");
    auto& body = craft.addComponent<RigidBody2D>();
    body.kind = BodyKind::Kinematic;
    craft.addComponent<CircleCollider2D>().radius = kCraftBodyRadius;
    auto& sense = craft.addComponent<CircleCollider2D>();
    sense.radius = kCraftSenseRadius;
    sense.isTrigger = true;
    auto& hull = sprite(craft, Shape::Triangle, kCraftSize, kCraftColour, kOrderCraft, kCraftEdge, kCraftEdgeWidth);
    GameObject& rimObj = child(craft, "lunkuo", {});
    auto& rim = sprite(rimObj, Shape::Triangle, kCraftSize * kCraftRimScale, kCraftRimColour, kOrderCraft - 2);
    auto& player = craft.addComponent<Player>();
    auto& flash = craft.addComponent<CraftHitFlash>();
    flash.hull = &hull;
    flash.rim = &rim;
    auto& move = craft.addComponent<PlayYiDong>();
    move.yidongsudu = kCraftMoveSpeed;
    move.shuaguaidian = &holder;

    GameObject& core = child(craft, "hexin", {0, -6, 0});
    sprite(core, Shape::Triangle, kCraftCoreSize, kCraftCoreColour, kOrderCraft + 1);
    GameObject& range = child(craft, "fanwei", {});
    auto& ring = sprite(range, Shape::Ring, {kCraftSenseRadius * 2, kCraftSenseRadius * 2}, kSenseRingColour,
                        kOrderMagicCircle + 1);
    ring.ringWidth = kSenseRingWidth;

    // Main launcher at the nose.
    GameObject& muzzle = child(craft, "paokou", kMuzzle);
    sprite(muzzle, Shape::Rectangle, {12, 20}, kCraftEdge, kOrderCraft + 1);
    auto& main = muzzle.addComponent<FaSheQi>();
    main.zidan = bullet;
    main.ziyanwuqi = blade;
    main.baolie = shellTemplate();
    main.xuanfeng = whirlwindTemplate(0, split);
    main.xuanfengqianghua01 = whirlwindTemplate(1, split);
    main.xuanfengqianghua02 = whirlwindTemplate(2, split);
    main.xuanfengqianghua03 = whirlwindTemplate(3, split);

    auto secondary = [&](GameObject& o) {
        auto& f = o.addComponent<FaSheQi1>();
        f.Zid = bullet;
        f.ziyan = smallBlade;
    };
    const char* normal[3] = {"qianghua01", "qianghua0001", "qianghua0002"};
    for (int i = 0; i < 3; ++i) {
        GameObject& g = hiddenChild(craft, normal[i], kNormalGunAt[i]);
        sprite(g, Shape::Rectangle, kNormalGunSize, kNormalGunColour, kOrderCraft - 1, kCraftEdge, 2);
        secondary(g);
    }
    const char* blades[3] = {"ziyanqianghua01", "ziyanqianghua02", "ziyanqianghua03"};
    for (int i = 0; i < 3; ++i) {
        GameObject& g = hiddenChild(craft, blades[i], kBladeGunAt[i]);
        sprite(g, Shape::Triangle, kBladeGunSize, kBladeGunColour, kOrderCraft - 1);
        secondary(g);
    }
    const char* left[3] = {"zuopao1", "zuopao2", "zuopao3"};
    const char* right[3] = {"youpao1", "youpao2", "youpao3"};
    for (int i = 0; i < 3; ++i) {
        for (auto [name, at] : {std::pair{left[i], kLeftCannonAt[i]}, std::pair{right[i], kRightCannonAt[i]}}) {
            GameObject& g = hiddenChild(craft, name, at);
            sprite(g, Shape::Rectangle, kCannonSize, kCannonColour, kOrderCraft - 1, kCraftEdge, 2);
            secondary(g);
        }
    }

    buildLaser(craft);
    buildLightning(craft);

    const char* wingmen[2] = {"liaoji1", "liaoji2"};
    for (int i = 0; i < 2; ++i) {
        GameObject& w = hiddenChild(craft, wingmen[i], kWingmanAt[i]);
        w.setTag("liaoji");
        kinematicCircle(w, kWingmanRadius, false);
        sprite(w, Shape::Triangle, kWingmanSize, kWingmanColour, kOrderCraft, kCraftEdge, 2);
        GameObject& rotor = child(w, "xuanyi", {0, -4, 0});
        rotor.addComponent<Zhujixuanzhuan>();
        for (float a : {0.0f, 90.0f}) {
            GameObject& b = child(rotor, a == 0 ? "xuanyi0" : "xuanyi1", {});
            b.transform().setLocalEulerAngles({0, 0, a});
            sprite(b, Shape::Rectangle, kRotorBlade, kRotorColour, kOrderCraft + 1);
        }
    }

    GameObject& circle = hiddenChild(craft, "mofazhen", {});
    circle.setTag("mofazhen");
    kinematicCircle(circle, kMagicCircleRadius, true);
    auto& mc = sprite(circle, Shape::Ring, {kMagicCircleRadius * 2, kMagicCircleRadius * 2}, kMagicCircleColour,
                      kOrderMagicCircle);
    mc.ringWidth = kMagicCircleRing;
    // Runes on a ring turning one way and a star turning slowly the other.
    GameObject& runes = child(circle, "mofazhen_wai", {});
    runes.addComponent<MoFaXuanZhuan01>();
    for (int k = 0; k < kMagicRunes; ++k) {
        float a = 2 * kPi * static_cast<float>(k) / kMagicRunes;
        float r = kMagicCircleRadius * kMagicRuneRadius;
        GameObject& rune = child(runes, "fuwen" + std::to_string(k), {r * eng::portableSin(a), r * eng::portableCos(a), 0});
        rune.transform().setLocalEulerAngles({0, 0, -a * eng::kRad2Deg});
        sprite(rune, Shape::Diamond, kMagicRuneSize, kMagicRuneColour, kOrderMagicCircle);
    }
    GameObject& star = child(circle, "mofazhen_nei", {});
    star.addComponent<MoFaXuanZhuan02>();
    for (float a : {0.0f, 180.0f}) {
        GameObject& tri = child(star, a == 0 ? "xing0" : "xing1", {});
        tri.transform().setLocalEulerAngles({0, 0, a});
        const float size = kMagicCircleRadius * 2 * kMagicStarSize;
        auto& t = sprite(tri, Shape::Triangle, {size * 0.866f, size * 0.75f}, kMagicStarColour, kOrderMagicCircle);
        t.outline = kMagicRuneColour;
        t.outlineWidth = 3;
    }

    // Hit-point bar under the craft, level whatever the craft's heading.
    GameObject& barHolder = child(craft, "playxueliang", kCraftBarAt);
    barHolder.addComponent<KeepUpright>().offset = kCraftBarAt;
    GameObject& track = child(barHolder, "playxuetiaodi", {});
    sprite(track, Shape::Rectangle, kCraftBarTrack, kCraftBarTrackColour, kOrderCraft + 3);
    GameObject& bar = child(barHolder, "playxuetiao", {-75, 0, 0});
    GameObject& fill = child(bar, "playxuetiao_tu", {50, 0, 0});
    sprite(fill, Shape::Rectangle, {100, 100}, kCraftBarColour, kOrderCraft + 4);
    player.playXuetiao = &bar;
}

void buildSpawner(Engine& e, GameObject& holder) {
    const Template popup = popupTemplate();
    const Template gem = gemTemplate();

    const char* names[10] = {"shuaxin",  "shuaxin1", "shuaxin2", "shuaxin3", "shuaxin4",
                             "shuaxin5", "shuaxin6", "shuaxin7", "shuaxin8", "shuaxin9"};
    ObjectRef points[10];
    for (int i = 0; i < 10; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / 10;
        points[i] = &child(holder, names[i], {kSpawnRingX * eng::portableSin(a), kSpawnRingY * eng::portableCos(a), 0});
    }

    GameObject& spawner = e.createObject("direnshuaxin");
    auto& s = spawner.addComponent<ShuaXin>();
    s.dir = enemyTemplate(kEnemyKinds[0], popup, gem);
    s.dir1 = enemyTemplate(kEnemyKinds[1], popup, gem);
    s.dir2 = enemyTemplate(kEnemyKinds[2], popup, gem);
    ObjectRef* fields[10] = {&s.shuaxin,  &s.shuaxin1, &s.shuaxin2, &s.shuaxin3, &s.shuaxin4,
                             &s.shuaxin5, &s.shuaxin6, &s.shuaxin7, &s.shuaxin8, &s.shuaxin9};
    for (int i = 0; i < 10; ++i) *fields[i] = points[i];
}

void buildJoystick(Engine& e) {
    // The canvas has to exist already. Without it neither the joystick nor the hit-point readout
    // is made, and the player's text field stays unset.
    GameObject* canvas = e.find("Canvas");
    if (!canvas) return;
    // With the pivot in the middle, `pos` is the rectangle's centre, measured from the anchor
    // point of its parent. That is why the callers add half a width to a left edge.
    auto rectAt = [](GameObject& o, Vec2 anchor, Vec2 pos, Vec2 size) {
        auto& r = o.addComponent<UiRect>();
        r.anchor = anchor;
        r.pivot = {0.5f, 0.5f};
        r.position = pos;
        r.size = size;
        return &r;
    };

    GameObject& chip = e.createObject("playxuekuang", canvas);
    rectAt(chip, {0, 0}, kHpChip.center(), {kHpChip.w, kHpChip.h});
    auto& chipBg = chip.addComponent<Panel>();
    chipBg.color = kHpChipColour;
    chipBg.cornerRadius = 14;
    chipBg.raycastTarget = false;
    GameObject& caption = e.createObject("playxuekuang_caption", &chip);
    // Puts the caption's left edge 12 from the chip's left side, centred in height.
    rectAt(caption, {0, 0.5f}, {12 + kHpCaptionW * 0.5f, 0}, {kHpCaptionW, kHpChip.h});
    auto& cl = caption.addComponent<Label>();
    cl.text = "生命";
    cl.fontSize = kHpCaptionFont;
    cl.color = kHpCaptionColour;
    GameObject& value = e.createObject("playxuexianshi", &chip);
    // Starts 20 past the caption's width and ends 20 before the chip's right side. For a chip 240
    // wide and a caption of 60, the width is 140 and the centre 80 + 70 = 150, so the number
    // covers 80 to 220.
    rectAt(value, {0, 0.5f}, {kHpCaptionW + 20 + (kHpChip.w - kHpCaptionW - 40) * 0.5f, 0},
           {kHpChip.w - kHpCaptionW - 40, kHpChip.h});
    auto& vl = value.addComponent<Label>();
    // Only a starting text, replaced when the number is written through `playXuexianshi`.
    vl.text = "50";
    vl.fontSize = kHpFont;
    vl.color = kHpColour;
    vl.bold = true;
    vl.align = TextAlign::Left;

    GameObject& base = e.createObject("yaogan", canvas);
    rectAt(base, {0, 0}, kJoystickCentre, {kJoystickSize, kJoystickSize});
    auto& stick = base.addComponent<Stick>();
    stick.color = kJoystickColour;
    stick.outline = kJoystickEdge;
    stick.outlineWidth = 4;
    // Half the side as corner radius makes the square a circle; the knob does the same.
    stick.cornerRadius = kJoystickSize * 0.5f;
    stick.elasticity = kKnobReturn;
    GameObject& knob = e.createObject("yaogan_anniu", &base);
    rectAt(knob, {0.5f, 0.5f}, {0, 0}, {kKnobSize, kKnobSize});
    auto& kp = knob.addComponent<Panel>();
    kp.color = kKnobColour;
    kp.outline = kKnobEdge;
    kp.outlineWidth = 4;
    kp.cornerRadius = kKnobSize * 0.5f;
    kp.raycastTarget = false;  // presses on the knob belong to the stick
    // The stick needs this link to know which object is its knob, so the knob has to be created
    // first.
    stick.content = &knob;

    // The craft must be built before the joystick for this link to be made; otherwise the label
    // keeps its starting text.
    if (GameObject* craft = e.findIncludingHidden("player"))
        if (Player* p = craft->getComponent<Player>()) p->playXuexianshi = &vl;
}

}  // namespace

// The order matters. The holder comes first because both the craft and the spawner take it, and
// the craft comes before the joystick, which looks it up by name. "Canvas" must have been created
// before this call.
void buildWorld(Engine& e) {
    buildCamera(e);
    buildGrid(e);
    GameObject& holder = e.createObject("shuaguaidian");
    buildCraft(e, holder);
    buildSpawner(e, holder);
    buildJoystick(e);
}

// Makes the links that need objects from outside buildWorld, so call it once the world, the "sile"
// object and the canvas's ZidanButton all exist. A missing craft, canvas or button only skips its
// own link, without any report.
void wireWorld(Engine& e) {
    GameObject* craft = e.findIncludingHidden("player");
    Player* p = craft ? craft->getComponent<Player>() : nullptr;
    // The search covers hidden objects, so the link can be made before "sile" is ever shown.
    if (p) p->sile = e.findIncludingHidden("sile");
    // The boss template is built only when there is a ZidanButton to hold it. It is kept there as
    // a template, so no boss enters the field at this point.
    if (GameObject* canvas = e.find("Canvas"))
        if (ZidanButton* zb = canvas->getComponent<ZidanButton>()) zb->boss1 = bossTemplate();
}

}  // namespace scene
