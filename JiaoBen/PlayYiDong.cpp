/*
 * Each update eases the camera and the spawn-point holder towards where the craft stood before
 * this frame's move, then moves the craft by the stick and clamps it to the field. The touch and
 * mouse steps are separate ways to move, which share followScreenPoint and are registered by name
 * in classInfo.
 */
#include "JiaoBen/PlayYiDong.h"

#include <algorithm>

#include "platform/draw/Drawables.h"
#include "JiaoBen/Stick.h"

eng::LiveInstance<PlayYiDong> PlayYiDong::_playyidong;

namespace {

// The camera and the holder stop a little short of the field's edges.
constexpr float kFieldX = PlayYiDong::kFieldHalfWidth, kFieldY = PlayYiDong::kFieldHalfHeight;
constexpr float kCameraX = 850, kCameraY = 1550;
constexpr float kHolderX = 900, kHolderY = 1600;
constexpr float kCameraFollow = 0.025f;
constexpr float kHolderFollow = 0.1f;

// Covers a fixed share of the remaining distance per call and keeps z, so the camera holds its
// depth. At 0.025, a gap of 100 units closes by 2.5, then by 2.4375 of the 97.5 left.
void follow(eng::Transform& t, float x, float y, float limitX, float limitY, float factor) {
    eng::Vec3 p = t.position();
    float tx = std::clamp(x, -limitX, limitX);
    float ty = std::clamp(y, -limitY, limitY);
    t.setPosition({p.x + factor * (tx - p.x), p.y + factor * (ty - p.y), p.z});
}

}  // namespace

void PlayYiDong::onCreate() { _playyidong = this; }

eng::Camera* PlayYiDong::mainCamera() {
    if (!camera_) camera_ = eng::Camera::main();
    return camera_.get();
}

void PlayYiDong::onUpdate() {
    eng::Vec3 start = transform().position();
    if (eng::Camera* cam = mainCamera())
        follow(cam->transform(), start.x, start.y, kCameraX, kCameraY, kCameraFollow);
    if (eng::GameObject* holder = shuaguaidian.get())
        follow(holder->transform(), start.x, start.y, kHolderX, kHolderY, kHolderFollow);

    yaogan();

    eng::Vec3 p = transform().position();
    // Each test works on the already corrected p, so a corner is fixed on both axes: (1200, -2000)
    // becomes (1150, -1900). z is set to 0 only when a limit was crossed.
    if (p.x < -kFieldX) p = {-kFieldX, p.y, 0};
    if (p.y < -kFieldY) p = {p.x, -kFieldY, 0};
    if (p.x > kFieldX) p = {kFieldX, p.y, 0};
    if (p.y > kFieldY) p = {p.x, kFieldY, 0};
    transform().setPosition(p);
}

void PlayYiDong::yaogan() {
    Stick* s = Stick::stick1();
    if (!s) return;
    transform().translate(s->yaoganweizhi * engine().time().deltaTime * yidongsudu);
}

void PlayYiDong::followScreenPoint(eng::Vec2 screen) {
    m_screenPos = {screen.x, screen.y, 0};
    eng::Camera* cam = mainCamera();
    if (!cam) return;
    eng::Vec3 w = cam->screenToWorld(screen);
    m_screenPoSTW = {w.x, w.y, 0};
    // The step is the gap times the frame time: 100 units at 0.02 s gives 2, so the craft slows as
    // it nears the point.
    eng::Vec3 d = (m_screenPoSTW - transform().position()) * engine().time().deltaTime;
    transform().translate(transform().rotation().rotate(d));
}

void PlayYiDong::cumo() {
    const auto& touches = engine().input().touches;
    // Two or more fingers move nothing. The frame a touch begins only records its position;
    // following starts with the next phase.
    if (touches.size() != 1) return;
    const eng::TouchPoint& t = touches.front();
    using Phase = eng::TouchPoint::Phase;
    if (t.phase == Phase::Began) {
        m_screenPos = {t.position.x, t.position.y, 0};
    } else if (t.phase == Phase::Moved || t.phase == Phase::Stationary) {
        followScreenPoint(t.position);
    }
}

void PlayYiDong::shubiao() {
    const eng::InputState& in = engine().input();
    if (in.mousePressedThisFrame[0]) {
        m_screenPos = {in.mousePosition.x, in.mousePosition.y, 0};
    } else if (in.mouseDown[0]) {
        followScreenPoint(in.mousePosition);
    }
}

const eng::ClassInfo& PlayYiDong::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<PlayYiDong>(
        "PlayYiDong", {{"yaogan", &PlayYiDong::yaogan}, {"cumo", &PlayYiDong::cumo}, {"shubiao", &PlayYiDong::shubiao}});
    return info;
}
