// Moves the craft by the joystick every frame and keeps it inside the field;
// the main camera and the spawn-point holder follow it smoothly, so enemies
// are always made around the craft.
#pragma once

#include "platform/core/Engine.h"
#include "platform/core/LiveInstance.h"

namespace eng {
class Camera;
}

class PlayYiDong : public eng::Component {
public:
    static eng::LiveInstance<PlayYiDong> _playyidong;
    static PlayYiDong* playyidong() { return _playyidong.get(); }

    // The field: the craft stays within these distances of its centre.
    static constexpr float kFieldHalfWidth = 1150;
    static constexpr float kFieldHalfHeight = 1900;

    float yidongsudu = 5;  // world units per second per canvas unit of knob offset
    eng::Vec3 m_screenPos;
    eng::Vec3 m_screenPoSTW;
    eng::ObjectRef shuaguaidian;  // the spawn-point holder

    // One joystick move.
    void yaogan();
    // One touch-follow step (not driven by the frame step).
    void cumo();
    // One mouse-follow step (not driven by the frame step).
    void shubiao();

    void onCreate() override;
    void onUpdate() override;
    const eng::ClassInfo& classInfo() const override;

private:
    eng::Ref<eng::Camera> camera_;
    eng::Camera* mainCamera();
    void followScreenPoint(eng::Vec2 screen);
};
