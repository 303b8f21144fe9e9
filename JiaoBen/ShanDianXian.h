// One segment of the lightning chain (weapon 6), shared by the primary
// ShanDian and the variants ShanDian1..3: a jagged line drawn with the
// object's line strip, from its target point to the object itself, and a
// damage object dropped on the target point. The craft decides which
// segments are lit and where they point; the enemy under a damage object
// hurts itself on its own tick.
//
// The line is DianShu + 2 straight base points, bent by an arc that swells
// over each wave period, a sine wave and a random sway, on the axes chosen.
#pragma once

#include <vector>

#include "platform/core/Engine.h"
#include "platform/draw/Drawables.h"

class ShanDianXian : public eng::Component {
public:
    int DianShu = 10;           // inner points
    bool DianHu = false;        // arc on
    bool useSine = false;
    bool BaiDong = false;       // random sway on
    bool X = false, Y = false, Z = false;  // axes of the sine and the sway; any enables the arc
    float _DianhuGonglv = 0;    // arc strength
    float _SineScaleX = 0;      // about this many sine periods along the line
    float _SineScaleY = 0;      // sine amplitude, world units
    float _PianyiZhongxin = 0;  // shift of the arc's centre, in point indices
    float _Tiaozheng = 0;       // constant added to the arc
    float _SuijiChicun = 0;     // sway step, world units
    float _Speed = 1;           // phase redraws per second
    eng::ObjectRef shandianwuqi;          // the visible object the craft shows and hides
    eng::Template shandiankouxuewuti;     // the damage object dropped on the target
    eng::Ref<eng::LineRenderer> lineRenderer;
    eng::Vec3 startPos;  // the target point
    eng::Vec3 endPos;    // the object's own position
    eng::ObjectRef star, end;

    // Takes the line's ends from `st` and the object, and rebuilds the base
    // points; the primary drops its damage object here on its own timer.
    void HuoquLianxian(eng::Vec3 st);
    // The straight base points from startPos towards endPos, stopping one
    // step short of the object.
    void LerpPos();

    void onStart() override;
    void onUpdate() override;

protected:
    // The primary runs every frame and drops every 0.1 s; a variant waits
    // 0.1 s, then runs and drops every frame.
    explicit ShanDianXian(bool primary) : primary_(primary) {}
    // The target point this segment reads from the craft.
    virtual eng::Vec3 target() const = 0;

private:
    const bool primary_;
    std::vector<eng::Vec3> posList;
    float fps = 0;         // wave phase, 0 up to 1
    float sineRandom = 0;  // random phase offset of the sine, in point indices
    float t = 0;           // damage-drop timer
    std::vector<eng::Vec3> points_;  // this frame's bent line, kept to spare an allocation a frame

    float Arcing(float param) const;
    float Sine(float param) const;
    eng::Vec3 Baidong(int listIndex);
    void SetLinePosition(const std::vector<eng::Vec3>& listPoint);
};
