/*
 * Takes the segment's current target, lays straight base points between it and the object, bends a
 * copy of them and hands the result to the line renderer. HuoquLianxian refreshes posList through
 * LerpPos and drops the damage object; onUpdate reads posList afterwards, so the refresh has to
 * come first. The base points themselves stay unbent, which keeps arc, wave and sway from piling
 * up over the frames.
 */
#include "JiaoBen/ShanDianXian.h"

#include <algorithm>
#include <cmath>

void ShanDianXian::onStart() { lineRenderer = gameObject().getComponent<eng::LineRenderer>(); }

void ShanDianXian::HuoquLianxian(eng::Vec3 st) {
    startPos = st;
    endPos = transform().position();
    if (eng::LineRenderer* line = lineRenderer.get()) {
        // A variant's updates before its first 0.1 s pass on an empty list and leave the strip
        // without points, so indices 0 and 1 must exist before they are set.
        if (line->positionCount() < 2) line->setPositionCount(2);
        line->setPosition(0, startPos);
        line->setPosition(1, endPos);
        startPos = line->getPosition(0);
        endPos = line->getPosition(1);
    }
    LerpPos();

    const float dt = engine().time().deltaTime;
    bool drop = true;
    if (primary_) {
        t += dt;
        drop = static_cast<double>(t) >= 0.1;
        // The excess over 0.1 is discarded: frames of 0.04 s give a drop every third frame, at
        // 0.12 s. A variant never resets t, so its starting delay passes only once.
        if (drop) t = 0;
    }
    if (drop && shandiankouxuewuti) engine().instantiate(shandiankouxuewuti, st, transform().rotation());
}

void ShanDianXian::LerpPos() {
    const int k = DianShu + 2;
    for (int i = 0; i < k; ++i) {
        // Dividing by k, not k - 1, leaves out the end: with DianShu 10, k is 12 and u runs from 0
        // to 11/12.
        const float u = std::clamp(static_cast<float>(i) / static_cast<float>(k), 0.0f, 1.0f);
        const eng::Vec3 p = startPos + (endPos - startPos) * u;
        if (static_cast<int>(posList.size()) >= k) {
            posList[static_cast<size_t>(i)] = p;
        } else {
            posList.push_back(p);
        }
    }
}

float ShanDianXian::Arcing(float param) const {
    const float g = _DianhuGonglv;
    const float n = static_cast<float>(posList.size());
    // g scales x and then its square, so the bend grows with the cube of g and keeps its sign: g
    // 0.5, 12 points, no shift and no constant give 4.5 at index 0 and 0 at index 6.
    const float x = g * (_PianyiZhongxin + param - n * 0.5f);
    return _Tiaozheng + g * x * x;
}

// 3.14, not pi: the wave does not quite close over the line.
float ShanDianXian::Sine(float param) const {
    const float n = static_cast<float>(posList.size());
    return _SineScaleY * eng::portableSin(_SineScaleX * (param / n * 2 * 3.14f));
}

eng::Vec3 ShanDianXian::Baidong(int /*listIndex*/) {
    eng::Random& r = engine().random();
    eng::Vec3 d;
    // The draws start at zero, so a positive step only ever pushes towards the positive side of an
    // axis. An axis that is off uses up no random number.
    if (X) d.x = static_cast<float>(r.rangeInt(0, 10)) * _SuijiChicun;
    if (Y) d.y = static_cast<float>(r.rangeInt(0, 10)) * _SuijiChicun;
    if (Z) d.z = static_cast<float>(r.rangeInt(0, 10)) * _SuijiChicun;
    return d;
}

void ShanDianXian::SetLinePosition(const std::vector<eng::Vec3>& listPoint) {
    eng::LineRenderer* line = lineRenderer.get();
    if (!line) return;
    line->setPositionCount(static_cast<int>(listPoint.size()));
    for (size_t i = 0; i < listPoint.size(); ++i) line->setPosition(static_cast<int>(i), listPoint[i]);
}

void ShanDianXian::onUpdate() {
    const float dt = engine().time().deltaTime;
    if (primary_) {
        HuoquLianxian(target());
    } else {
        t += dt;
        if (static_cast<double>(t) >= 0.1) HuoquLianxian(target());
    }

    const int n = static_cast<int>(posList.size());
    fps += dt * _Speed;
    if (fps >= 1) {
        // A new offset in tenths of an index, held until the phase wraps again, so the wave jumps
        // instead of sliding. The arc falls back to zero in the same frame, as fps restarts.
        sineRandom = static_cast<float>(engine().random().rangeInt(0, 10 * n)) / 10;
        fps = 0;
    }

    std::vector<eng::Vec3>& points = points_;
    points.clear();
    const float f = std::clamp(fps, 0.0f, 1.0f);
    for (int i = 0; i < n; ++i) {
        eng::Vec3 p = posList[static_cast<size_t>(i)];
        // The arc bends x only, whichever axis switched it on, ends included.
        if (DianHu) {
            const float a = (X || Y || Z) ? Arcing(static_cast<float>(i)) : 0.0f;
            p = p + eng::Vec3{a * f, 0, 0};
        }
        // The first and last points skip the sine and the sway, so these two never pull the line
        // off its ends.
        const bool inner = i != 0 && i != n - 1;
        if (useSine && inner) {
            const float s = Sine(sineRandom + static_cast<float>(i));
            if (X) p.x += s;
            if (Y) p.y += s;
            if (Z) p.z += s;
        }
        if (BaiDong && inner) p = p + Baidong(i);
        points.push_back(p);
    }
    SetLinePosition(points);
}
