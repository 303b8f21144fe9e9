#include "platform/render/Render.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <typeinfo>

#include "platform/render/Font.h"
#include "platform/render/FontFinder.h"
#include "platform/render/Png.h"
#include "platform/render/Raster.h"

namespace eng {

namespace {

constexpr int kMaxImageSide = 16384;
const Color kLetterbox = Color::rgb(8, 10, 14);
const Color kNoCameraBackground = Color::rgb(24, 30, 40);

// Pixel coordinates for text placement, kept far from int limits.
int textPixel(float v) { return raster::toPixel(std::floor(v + 0.5f), -(1 << 24), 1 << 24); }

// Rounds half up to a whole pixel size, so 17.5 gives 18. A result below TextRaster::kMinPixels
// means the text is too small to draw; textBox and recordText test for that.
int fontPixels(float size) {
    const float px = std::floor(size + 0.5f);
    return raster::toPixel(px, 0, TextRaster::kMaxPixels);
}

// A few threads that play the bands of a frame with the calling thread.
// Each band writes only its own rows, so the picture does not depend on
// which thread plays which band. Each thread starts on its own run of the
// jobs, the same from frame to frame, so a band's rows are mostly found in
// the cache of the core that wrote them last frame; a thread done with its
// run takes what is left of the others'. A frame runs two jobs a fraction of
// a millisecond apart (recording, then the bands): a helper done with one
// watches for the next a little while before it sleeps, and is woken only
// when it sleeps.
class BandPool {
public:
    ~BandPool() {
        {
            std::lock_guard<std::mutex> lk(m_);
            quit_.store(true);
        }
        wake_.notify_all();
        for (std::thread& t : workers_) t.join();
    }

    // Runs job(i) for every i in [0, n) and returns when all have run.
    void run(int n, int threads, const std::function<void(int)>& job) {
        const int helpers = std::clamp(std::min(threads, n) - 1, 0, kMaxHelpers);
        while (static_cast<int>(workers_.size()) < helpers)
            workers_.emplace_back([this, index = static_cast<int>(workers_.size())] { work(index); });
        bool asleep;
        {
            std::lock_guard<std::mutex> lk(m_);
            job_ = &job;
            count_ = n;
            helpers_ = helpers;
            for (int p = 0; p <= helpers; ++p) runs_[p].next.store(0, std::memory_order_relaxed);
            generation_.fetch_add(1);
            asleep = sleeping_ > 0;
        }
        if (helpers > 0 && asleep) wake_.notify_all();
        take(job, n, 0, helpers + 1);
        std::unique_lock<std::mutex> lk(m_);
        done_.wait(lk, [&] { return busy_ == 0; });
        job_ = nullptr;  // a helper waking late finds nothing to do
    }

    static constexpr int kMaxHelpers = 15;

private:
    // Participant `self` of `count`: its own run of [0, n) first, then the others'.
    void take(const std::function<void(int)>& job, int n, int self, int count) {
        for (int k = 0; k < count; ++k) {
            const int p = (self + k) % count;
            const int from = n * p / count, size = n * (p + 1) / count - from;
            for (int i = runs_[p].next.fetch_add(1); i < size; i = runs_[p].next.fetch_add(1)) job(from + i);
        }
    }

    void work(int index) {
        uint64_t seen = 0;
        for (;;) {
            const auto until = std::chrono::steady_clock::now() + kWatch;
            while (generation_.load() == seen && !quit_.load() && std::chrono::steady_clock::now() < until) relax();
            std::unique_lock<std::mutex> lk(m_);
            ++sleeping_;
            wake_.wait(lk, [&] { return quit_.load() || generation_.load() != seen; });
            --sleeping_;
            if (quit_.load()) return;
            seen = generation_.load();
            if (!job_ || index >= helpers_) continue;  // not needed for this frame
            const std::function<void(int)>* job = job_;
            const int n = count_, count = helpers_ + 1;
            ++busy_;
            lk.unlock();
            take(*job, n, index + 1, count);
            lk.lock();
            if (--busy_ == 0) done_.notify_one();
        }
    }

    std::vector<std::thread> workers_;
    std::mutex m_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    // Gives the core up while watching: with more threads than free cores
    // (a busy machine, or a pinned process) the watchers must not hold up
    // the thread that has the work.
    static void relax() { std::this_thread::yield(); }
    static constexpr std::chrono::microseconds kWatch{300};

    int count_ = 0, helpers_ = 0, busy_ = 0, sleeping_ = 0;
    std::atomic<uint64_t> generation_{0};
    std::atomic<bool> quit_{false};
    struct alignas(64) Run {
        std::atomic<int> next{0};  // jobs of this participant's run taken so far
    };
    Run runs_[kMaxHelpers + 1];
};

// Threads that play a frame by default: a phone-sized frame of a full field
// has work for about eight; beyond that the bands get too few to share.
int defaultThreads() {
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into one
    // thread.
    const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n, 1u, 8u));
}

}  // namespace

// ---------------------------------------------------------------- renderer

// A frame is recorded as a list of draw commands first, then played into the
// image in bands of rows small enough to stay in the processor's cache: the
// sprites of a frame land all over the image, and blending into a
// full-size image straight away spends most of its time waiting on memory.
// Every band plays the commands in the same order, so the picture is the
// same as drawing each command whole, and the bands are played on a few
// threads at once.
struct Renderer::Impl {
    Image32 img;
    TextRaster text;
    std::string error;
    // Includes the calling thread, so 1 means that no helper takes part.
    int threads = defaultThreads();
    BandPool pool;

    struct Cmd {
        enum class Kind { Ellipse, Ring, Convex, RoundRect, Strip, Mask, HaloMask } kind = Kind::Ellipse;
        float y0, y1;                  // rows touched (pixels), for skipping bands
        float x0 = -3e38f, x1 = 3e38f;  // columns touched, for skipping what a panel hides
        raster::ShapeStyle st;
        Vec2 c;                       // ellipse, ring; mask position
        float a = 0, b = 0;           // half axes; rect size
        float angle = 0, width = 0;   // ellipse turn; ring band or strip width; rect corner radius
        uint32_t first = 0, count = 0;  // points in pts_
        bool roundJoints = true;
        std::shared_ptr<TextBitmap> bm;
    };

    // Per frame.
    CanvasFit fit;
    raster::IRect canvasClip;
    uint32_t letterbox = 0, background = 0;
    const Camera* cam = nullptr;
    float pxPerWorld = 1;
    struct WorldItem {
        enum class Kind { Sprite, Line, Text };
        int order;
        Kind kind;
        Component* comp;
    };
    std::vector<WorldItem> world;
    std::vector<char> hidden;  // per world item: left out by decluttering
    std::vector<std::vector<raster::IRect>> taken;  // kept texts' boxes by grid cell over the canvas
    std::vector<UiItem> ui;
    std::vector<Cmd> cmds;
    std::vector<std::vector<uint32_t>> bandCmds;  // per band, the commands touching it, in order
    std::vector<Vec2> pts;
    std::vector<DrawnText> drawn;
    // The world's sprites and lines are recorded on the band threads, a run of
    // world items each, then joined in order.
    struct Recording {
        std::vector<Cmd> cmds;
        std::vector<Vec2> pts;
    };
    std::vector<Recording> runs;
    std::vector<Cmd> textCmds;                            // the world texts' commands, recorded first
    std::vector<Cmd> uiCmds;                              // the UI's, recorded next
    std::vector<std::pair<uint32_t, uint32_t>> textOf;  // per world item, its range in textCmds

    Vec2 worldToPixel(Vec3 p) const { return fit.toPixel(cam->worldToScreen(p)); }

    void frame(Engine& engine, int w, int h);
    void playBand(int y0, int y1, const std::vector<uint32_t>& list);
    void play(const Cmd& c, const raster::IRect& clip);
    void recordWorld(Engine& engine);
    void recordSprite(const SpriteRenderer& s, Recording& out) const;
    void recordLine(const LineRenderer& l, Recording& out) const;
    void recordWorldText(const WorldText& t);
    void declutter();
    bool textBox(const WorldText& t, raster::IRect& box);
    void recordUi(Engine& engine);
    void recordRoundRect(float x, float y, float w, float h, float radius, const raster::ShapeStyle& st);
    void recordPanel(const Panel& p, const Rect& r);
    // Lines of `text` laid out in the pixel box, vertically centred. With a
    // halo, each line gets an outline under it. Returns the right edge of the
    // last line (for a caret).
    float recordText(const Component* src, std::string_view text, int px, bool bold, float x0, float y0, float x1,
                     float y1, TextAlign align, raster::Paint paint, const raster::Paint* halo = nullptr);
    // The largest pixel size up to `px` at which every line of `text` fits
    // the box (width, and height when there are several lines).
    int fitPixels(std::string_view text, int px, bool bold, float w, float h);
};

void Renderer::Impl::frame(Engine& engine, int w, int h) {
    w = std::clamp(w, 0, kMaxImageSide);
    h = std::clamp(h, 0, kMaxImageSide);
    img.width = w;
    img.height = h;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (img.pixels.size() != n) img.pixels.assign(n, 0);  // every pixel is painted below
    cmds.clear();
    pts.clear();
    drawn.clear();
    if (w == 0 || h == 0) return;

    fit = CanvasFit::forWindow(w, h);
    // Nothing is drawn in the letterbox: the world beyond the canvas is not the player's to see.
    canvasClip.x0 = raster::toPixel(std::floor(fit.offsetX + 0.5f), 0, w);
    canvasClip.y0 = raster::toPixel(std::floor(fit.offsetY + 0.5f), 0, h);
    canvasClip.x1 = raster::toPixel(std::floor(fit.offsetX + kCanvasWidth * fit.scale + 0.5f), canvasClip.x0, w);
    canvasClip.y1 = raster::toPixel(std::floor(fit.offsetY + kCanvasHeight * fit.scale + 0.5f), canvasClip.y0, h);

    cam = engine.findComponent<Camera>();
    letterbox = raster::packColor(kLetterbox);
    background = raster::packColor(cam ? cam->background : kNoCameraBackground);
    background |= 0xFF000000u;  // the picture itself is opaque
    if (cam) recordWorld(engine);  // the UI too, after the world
    else recordUi(engine);

    const int band = std::max(16, (128 << 10) / std::max(1, w * 4));
    const int bands = (h + band - 1) / band;
    if (static_cast<int>(bandCmds.size()) < bands) bandCmds.resize(static_cast<size_t>(bands));
    for (int b = 0; b < bands; ++b) bandCmds[static_cast<size_t>(b)].clear();
    // A band plays the commands whose rows, with two of margin, meet its clipped rows.
    for (uint32_t i = 0; i < cmds.size(); ++i) {
        const Cmd& c = cmds[i];
        const float lo = std::max(c.y0 - 2, static_cast<float>(canvasClip.y0));
        const float hi = std::min(c.y1 + 2, static_cast<float>(canvasClip.y1));
        if (!(lo <= hi)) continue;
        const int b0 = std::max(0, static_cast<int>(lo) / band - 1);
        const int b1 = std::min(bands - 1, static_cast<int>(hi) / band + 1);
        for (int b = b0; b <= b1; ++b) {
            const int y0 = std::max(b * band, canvasClip.y0), y1 = std::min(std::min(h, (b + 1) * band), canvasClip.y1);
            if (y0 < y1 && c.y1 >= static_cast<float>(y0) - 2 && c.y0 <= static_cast<float>(y1) + 2)
                bandCmds[static_cast<size_t>(b)].push_back(i);
        }
    }
    pool.run(bands, threads, [&](int b) {
        playBand(b * band, std::min(h, (b + 1) * band), bandCmds[static_cast<size_t>(b)]);
    });
}

void Renderer::Impl::playBand(int y0, int y1, const std::vector<uint32_t>& list) {
    const raster::IRect rows{0, y0, img.width, y1};
    raster::fillOutside(img, rows, canvasClip, letterbox);
    const raster::IRect clip{canvasClip.x0, std::max(rows.y0, canvasClip.y0), canvasClip.x1,
                             std::min(rows.y1, canvasClip.y1)};
    if (clip.empty()) return;
    // The last opaque panel over the whole band hides what came before it, the
    // background too (the HUD's bars hide the field's edges).
    size_t from = list.size();
    for (size_t k = list.size(); k-- > 0;) {
        const Cmd& c = cmds[list[k]];
        if (c.kind == Cmd::Kind::RoundRect && raster::roundedRectCovers(clip, c.c.x, c.c.y, c.a, c.b, c.width, c.st)) {
            from = k;
            break;
        }
    }
    if (from == list.size()) {
        raster::fill(img, clip, background);
        from = 0;
    }
    // Opaque panels further on (the HUD's cards and buttons) hide the
    // commands wholly under them in this band: those are not played.
    struct Hider {
        size_t at;
        const Cmd* c;
    };
    Hider hiders[16];
    int nh = 0;
    for (size_t k = from + 1; k < list.size() && nh < 16; ++k) {
        const Cmd& c = cmds[list[k]];
        if (c.kind == Cmd::Kind::RoundRect && c.st.fill.a >= 0.99f) hiders[nh++] = {k, &c};
    }
    for (size_t k = from; k < list.size(); ++k) {
        const Cmd& c = cmds[list[k]];
        bool hidden = false;
        for (int j = 0; j < nh && !hidden; ++j) {
            const Cmd& p = *hiders[j].c;
            if (hiders[j].at <= k || c.x0 < p.x0 || c.x1 > p.x1) continue;
            // The pixels the command can touch here; a panel that covers them all hides it.
            const raster::IRect box{raster::toPixel(std::floor(c.x0), clip.x0, clip.x1),
                                    raster::toPixel(std::floor(c.y0), clip.y0, clip.y1),
                                    raster::toPixel(std::ceil(c.x1) + 1, clip.x0, clip.x1),
                                    raster::toPixel(std::ceil(c.y1) + 1, clip.y0, clip.y1)};
            hidden = raster::roundedRectCovers(box, p.c.x, p.c.y, p.a, p.b, p.width, p.st);
        }
        if (!hidden) play(c, clip);
    }
}

void Renderer::Impl::play(const Cmd& c, const raster::IRect& clip) {
    using K = Cmd::Kind;
    // Called from several threads at once for the same command with different clips, so it must
    // only read the command, its points and its bitmap.
    switch (c.kind) {
        case K::Ellipse: raster::drawEllipse(img, clip, c.c, c.a, c.b, c.angle, c.st); break;
        case K::Ring: raster::drawRing(img, clip, c.c, c.a, c.b, c.width, c.angle, c.st); break;
        case K::Convex: raster::drawConvex(img, clip, pts.data() + c.first, c.count, c.st); break;
        case K::RoundRect: raster::drawRoundedRect(img, clip, c.c.x, c.c.y, c.a, c.b, c.width, c.st); break;
        case K::Strip:
            raster::drawStrip(img, clip, pts.data() + c.first, c.count, c.width, c.roundJoints, c.st.antiAlias,
                              c.st.fill);
            break;
        case K::Mask:
            // The position was stored as a float but comes from textPixel, whose limit of 2^24 is
            // within the range where floats hold whole numbers exactly, so the cast loses nothing.
            raster::blendMask(img, clip, c.bm->alpha.data(), c.bm->width, c.bm->height, static_cast<int>(c.c.x),
                              static_cast<int>(c.c.y), c.st.fill);
            break;
        case K::HaloMask: {
            // The halo mask is larger than the text by the radius on each side: with radius 3 and
            // a 30 pixel wide line it is 36 wide and starts 3 pixels further left.
            const int r = c.bm->haloRadius;
            raster::blendMask(img, clip, c.bm->halo.data(), c.bm->width + 2 * r, c.bm->height + 2 * r,
                              static_cast<int>(c.c.x) - r, static_cast<int>(c.c.y) - r, c.st.fill);
            break;
        }
    }
}

void Renderer::Impl::recordWorld(Engine& engine) {
    pxPerWorld = fit.scale * cam->canvasPerWorld();
    world.clear();
    engine.forEachObject([&](GameObject& o) {
        bool shown = false, checked = false;
        for (auto& c : o.components()) {
            // The drawables are final: their exact type says what they are, cheaper than a cast.
            const std::type_info& type = typeid(*c);
            int order;
            WorldItem::Kind kind;
            if (type == typeid(SpriteRenderer)) {
                const auto& s = static_cast<const SpriteRenderer&>(*c);
                if (!s.enabled) continue;
                order = s.sortingOrder;
                kind = WorldItem::Kind::Sprite;
            } else if (type == typeid(LineRenderer)) {
                const auto& l = static_cast<const LineRenderer&>(*c);
                if (!l.enabled) continue;
                order = l.sortingOrder;
                kind = WorldItem::Kind::Line;
            } else if (type == typeid(WorldText)) {
                const auto& t = static_cast<const WorldText&>(*c);
                if (!t.enabled) continue;
                order = t.sortingOrder;
                kind = WorldItem::Kind::Text;
            } else {
                continue;
            }
            if (!checked) shown = o.activeInHierarchy(), checked = true;
            if (shown) world.push_back({order, kind, c.get()});
        }
    });
    // Stable: equal orders keep creation order (and component order on one object).
    std::stable_sort(world.begin(), world.end(), [](const WorldItem& a, const WorldItem& b) {
        return a.order < b.order;
    });
    declutter();
    // Texts go through the text cache, which is this thread's alone: they are recorded first, here.
    cmds.clear();
    textOf.assign(world.size(), {0, 0});
    for (size_t i = 0; i < world.size(); ++i) {
        if (hidden[i] || world[i].kind != WorldItem::Kind::Text) continue;
        const auto from = static_cast<uint32_t>(cmds.size());
        recordWorldText(static_cast<const WorldText&>(*world[i].comp));
        textOf[i] = {from, static_cast<uint32_t>(cmds.size())};
    }
    textCmds.swap(cmds);
    // The UI, drawn over the world, is recorded here too, before the world's
    // sprites, so that the bands follow the sprites' recording closely.
    cmds.clear();
    recordUi(engine);
    uiCmds.swap(cmds);
    cmds.clear();
    // Each run records its items in order; a text's commands are moved in where it stands.
    const int n = threads > 1 ? std::min<int>(threads * 4, static_cast<int>(world.size() / 64) + 1) : 1;
    if (static_cast<int>(runs.size()) < n) runs.resize(static_cast<size_t>(n));
    const size_t per = (world.size() + static_cast<size_t>(n) - 1) / static_cast<size_t>(n);
    pool.run(n, threads, [&](int r) {
        Recording& out = runs[static_cast<size_t>(r)];
        out.cmds.clear();
        out.pts.clear();
        const size_t end = std::min(world.size(), per * static_cast<size_t>(r + 1));
        for (size_t i = per * static_cast<size_t>(r); i < end; ++i) {
            if (hidden[i]) continue;
            const Component* c = world[i].comp;
            switch (world[i].kind) {
                case WorldItem::Kind::Sprite: recordSprite(static_cast<const SpriteRenderer&>(*c), out); break;
                case WorldItem::Kind::Line: recordLine(static_cast<const LineRenderer&>(*c), out); break;
                case WorldItem::Kind::Text:
                    for (uint32_t k = textOf[i].first; k < textOf[i].second; ++k)
                        out.cmds.push_back(std::move(textCmds[k]));
                    break;
            }
        }
    });
    if (n == 1) {
        cmds.swap(runs[0].cmds);
        pts.swap(runs[0].pts);
    } else {
        for (int r = 0; r < n; ++r) {
            Recording& in = runs[static_cast<size_t>(r)];
            const auto offset = static_cast<uint32_t>(pts.size());
            pts.insert(pts.end(), in.pts.begin(), in.pts.end());
            for (Cmd& c : in.cmds) {
                c.first += offset;
                cmds.push_back(std::move(c));
            }
        }
    }
    for (Cmd& c : uiCmds) cmds.push_back(std::move(c));  // no points: nothing to move
}

// The pixel box a world text covers; false when it is not drawn at all.
bool Renderer::Impl::textBox(const WorldText& t, raster::IRect& box) {
    if (t.text.empty() || !text.ok()) return false;
    const int px = fontPixels(t.fontSize * pxPerWorld);
    if (px < TextRaster::kMinPixels) return false;
    const Vec2 c = worldToPixel(t.transform().position());
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;
    int w = 0, lines = 0;
    // Counts lines as recordText does, one more than the number of newlines: "A\nB" gives 2, and
    // "A\n" also gives 2 because the empty rest is visited once. Empty lines add height but no
    // width.
    for (size_t from = 0; from <= t.text.size(); ++lines) {
        size_t to = t.text.find('\n', from);
        if (to == std::string::npos) to = t.text.size();
        if (to > from) w = std::max(w, text.width(std::string_view(t.text).substr(from, to - from), px, false));
        from = to + 1;
    }
    // The last line takes its full height and the others one line skip: three lines with skip 20
    // and height 24 make 64 pixels.
    const int h = (lines - 1) * text.lineSkip(px, false) + text.lineHeight(px, false);
    box = {textPixel(c.x - w * 0.5f), textPixel(c.y - h * 0.5f), 0, 0};
    box.x1 = box.x0 + w;
    box.y1 = box.y0 + h;
    // Text made only of newlines has no width and claims no space.
    return w > 0;
}

// Walks the decluttered texts front to back: each is kept unless its box
// meets one kept already, so of overlapping labels the one on top is read.
void Renderer::Impl::declutter() {
    hidden.assign(world.size(), 0);
    constexpr int kCell = 64;  // pixels; a box spans a few cells at most
    static_assert(kCell == 1 << 6);
    const raster::IRect& k = canvasClip;
    // Cells over the canvas; a box reaching past it files under the edge cells.
    const int gx0 = k.x0 >> 6, gy0 = k.y0 >> 6, gw = (k.x1 >> 6) - gx0 + 1, gh = (k.y1 >> 6) - gy0 + 1;
    if (taken.size() < static_cast<size_t>(gw * gh)) taken.resize(static_cast<size_t>(gw * gh));
    for (auto& cell : taken) cell.clear();
    auto cells = [&](const raster::IRect& b, auto&& f) {
        const int cx0 = std::clamp((b.x0 >> 6) - gx0, 0, gw - 1), cx1 = std::clamp((b.x1 >> 6) - gx0, 0, gw - 1);
        const int cy0 = std::clamp((b.y0 >> 6) - gy0, 0, gh - 1), cy1 = std::clamp((b.y1 >> 6) - gy0, 0, gh - 1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                if (!f(taken[static_cast<size_t>(cy * gw + cx)])) return false;
        return true;
    };
    for (size_t i = world.size(); i-- > 0;) {
        if (world[i].kind != WorldItem::Kind::Text) continue;
        const auto* t = static_cast<const WorldText*>(world[i].comp);
        if (!t->declutter) continue;
        raster::IRect b;
        if (!textBox(*t, b) || b.x1 < k.x0 || b.x0 > k.x1 || b.y1 < k.y0 || b.y0 > k.y1) continue;
        const bool free = cells(b, [&](const std::vector<raster::IRect>& in) {
            for (const raster::IRect& o : in)
                if (b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1) return false;
            return true;
        });
        if (!free) {
            hidden[i] = 1;
            continue;
        }
        cells(b, [&](std::vector<raster::IRect>& in) {
            in.push_back(b);
            return true;
        });
    }
}

void Renderer::Impl::recordSprite(const SpriteRenderer& s, Recording& out) const {
    std::vector<Cmd>& cmds = out.cmds;
    std::vector<Vec2>& pts = out.pts;
    const Transform::Pose pose = s.transform().pose();
    const Vec3 sc = pose.scale;
    const Vec3 right = pose.rotation.rotate({1, 0, 0});
    const float angle = std::atan2(right.y, right.x);  // world, counter-clockwise
    const Vec2 c = worldToPixel(pose.position);
    const float ax = std::fabs(sc.x), ay = std::fabs(sc.y);
    const float rx = s.size.x * ax * pxPerWorld * 0.5f, ry = s.size.y * ay * pxPerWorld * 0.5f;
    if (!(rx > 0 && ry > 0) || !std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(c.x) ||
        !std::isfinite(c.y))
        return;
    // A rectangle's turned corner reaches past max(rx, ry); no shape's reaches past this.
    const float reach = std::sqrt(rx * rx + ry * ry) + 2;
    const raster::IRect& k = canvasClip;
    if (c.x + reach < k.x0 || c.x - reach > k.x1 || c.y + reach < k.y0 || c.y - reach > k.y1) return;

    Cmd cmd;
    const float ext = std::max(rx, ry) + 2;  // a turned ellipse's
    cmd.x0 = c.x - ext;
    cmd.x1 = c.x + ext;
    cmd.y0 = c.y - ext;
    cmd.y1 = c.y + ext;
    const float avgScale = (ax + ay) * 0.5f;
    cmd.st.fill = raster::Paint(s.color);
    cmd.st.outline = raster::Paint(s.outline);
    cmd.st.outlineWidth = std::max(0.0f, s.outlineWidth * avgScale * pxPerWorld);
    if (!cmd.st.fill.visible() && !(cmd.st.outline.visible() && cmd.st.outlineWidth > 0)) return;
    cmd.c = c;
    cmd.a = rx;
    cmd.b = ry;
    cmd.angle = -angle;  // y points down on screen

    const float cs = std::cos(angle), sn = std::sin(angle);
    auto corner = [&](float x, float y) {  // local, before scale
        x *= sc.x;
        y *= sc.y;
        pts.push_back({c.x + (x * cs - y * sn) * pxPerWorld, c.y - (x * sn + y * cs) * pxPerWorld});
    };
    const float w = s.size.x * 0.5f, h = s.size.y * 0.5f;
    cmd.first = static_cast<uint32_t>(pts.size());
    switch (s.shape) {
        case Shape::Circle: cmd.kind = Cmd::Kind::Ellipse; break;
        case Shape::Ring:
            cmd.kind = Cmd::Kind::Ring;
            cmd.width = std::max(0.0f, s.ringWidth * avgScale * pxPerWorld);
            break;
        case Shape::Rectangle:
            cmd.kind = Cmd::Kind::Convex;
            corner(-w, -h), corner(w, -h), corner(w, h), corner(-w, h);
            break;
        case Shape::Triangle:
            cmd.kind = Cmd::Kind::Convex;
            corner(0, h), corner(-w, -h), corner(w, -h);
            break;
        case Shape::Diamond:
            cmd.kind = Cmd::Kind::Convex;
            corner(0, h), corner(w, 0), corner(0, -h), corner(-w, 0);
            break;
        case Shape::Polygon: {
            cmd.kind = Cmd::Kind::Convex;
            const int n = std::clamp(s.sides, 3, 64);
            for (int i = 0; i < n; ++i) {
                const float a = kPi * 0.5f + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
                corner(std::cos(a) * w, std::sin(a) * h);
            }
            break;
        }
    }
    cmd.count = static_cast<uint32_t>(pts.size()) - cmd.first;
    if (cmd.count > 0) {  // a polygon's own corners bound it
        cmd.x0 = cmd.y0 = 3e38f;
        cmd.x1 = cmd.y1 = -3e38f;
        for (uint32_t i = cmd.first; i < cmd.first + cmd.count; ++i) {
            cmd.x0 = std::min(cmd.x0, pts[i].x - 2), cmd.x1 = std::max(cmd.x1, pts[i].x + 2);
            cmd.y0 = std::min(cmd.y0, pts[i].y - 2), cmd.y1 = std::max(cmd.y1, pts[i].y + 2);
        }
    }
    cmds.push_back(std::move(cmd));
}

void Renderer::Impl::recordLine(const LineRenderer& l, Recording& out) const {
    std::vector<Cmd>& cmds = out.cmds;
    std::vector<Vec2>& pts = out.pts;
    const int n = l.positionCount();
    if (n < 2) return;
    Cmd cmd;
    cmd.kind = Cmd::Kind::Strip;
    cmd.st.fill = raster::Paint(l.color);
    cmd.st.antiAlias = l.antiAlias;
    cmd.roundJoints = l.roundJoints;
    cmd.width = l.width * pxPerWorld;
    if (!cmd.st.fill.visible() || !(cmd.width > 0) || !std::isfinite(cmd.width)) return;
    cmd.first = static_cast<uint32_t>(pts.size());
    cmd.count = static_cast<uint32_t>(n);
    cmd.x0 = cmd.y0 = 3e38f;
    cmd.x1 = cmd.y1 = -3e38f;
    const float reach = std::max(cmd.width, 1.0f) * 0.5f + 1;
    for (int i = 0; i < n; ++i) {
        const Vec2 p = worldToPixel(l.getPosition(i));
        pts.push_back(p);
        cmd.x0 = std::min(cmd.x0, p.x - reach), cmd.x1 = std::max(cmd.x1, p.x + reach);
        cmd.y0 = std::min(cmd.y0, p.y - reach), cmd.y1 = std::max(cmd.y1, p.y + reach);
    }
    cmds.push_back(std::move(cmd));
}

void Renderer::Impl::recordWorldText(const WorldText& t) {
    if (t.text.empty() || !text.ok()) return;
    const int px = fontPixels(t.fontSize * pxPerWorld);
    if (px < TextRaster::kMinPixels) return;
    const Vec2 c = worldToPixel(t.transform().position());
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return;
    const raster::Paint halo(t.outline);
    // The box has no size, so centring puts the middle of the text block on the projected
    // position. It uses the same size and regular weight that textBox measured.
    recordText(&t, t.text, px, false, c.x, c.y, c.x, c.y, TextAlign::Center, raster::Paint(t.color),
               halo.visible() ? &halo : nullptr);
}

int Renderer::Impl::fitPixels(std::string_view s, int px, bool bold, float boxW, float boxH) {
    if (!text.ok()) return px;
    const int lines = 1 + static_cast<int>(std::count(s.begin(), s.end(), '\n'));
    auto fits = [&](int p) {
        // Height limits only text of several lines, with one pixel of tolerance; a single line is
        // judged by width alone.
        if (lines > 1 && static_cast<float>((lines - 1) * text.lineSkip(p, bold) + text.lineHeight(p, bold)) > boxH + 1)
            return false;
        for (size_t from = 0; from <= s.size();) {
            size_t to = s.find('\n', from);
            if (to == std::string_view::npos) to = s.size();
            if (to > from && static_cast<float>(text.width(s.substr(from, to - from), p, bold)) > boxW) return false;
            from = to + 1;
        }
        return true;
    };
    // Widths grow about in step with the size: one guess from the ratio,
    // then small steps down.
    while (px > TextRaster::kMinPixels && !fits(px)) {
        int widest = 0;
        for (size_t from = 0; from <= s.size();) {
            size_t to = s.find('\n', from);
            if (to == std::string_view::npos) to = s.size();
            if (to > from) widest = std::max(widest, text.width(s.substr(from, to - from), px, bold));
            from = to + 1;
        }
        const int height = (lines - 1) * text.lineSkip(px, bold) + text.lineHeight(px, bold);
        float k = 1;
        if (widest > 0 && static_cast<float>(widest) > boxW) k = std::min(k, boxW / static_cast<float>(widest));
        if (lines > 1 && static_cast<float>(height) > boxH) k = std::min(k, boxH / static_cast<float>(height));
        const int next = static_cast<int>(std::floor(static_cast<float>(px) * k));
        // Goes down by at least one pixel per round, so the loop ends even when the ratio suggests
        // no change. At the minimum size the text is accepted whether it fits or not.
        px = std::max(TextRaster::kMinPixels, std::min(px - 1, next));
    }
    return px;
}

float Renderer::Impl::recordText(const Component* src, std::string_view s, int px, bool bold, float x0, float y0,
                                 float x1, float y1, TextAlign align, raster::Paint paint, const raster::Paint* halo) {
    if (!text.ok() || px < TextRaster::kMinPixels || !paint.visible()) return x0;
    DrawnText d;
    d.source = src;
    d.text = std::string(s);
    d.px = px;
    d.x0 = d.y0 = 1 << 30;
    d.x1 = d.y1 = -(1 << 30);
    const int skip = text.lineSkip(px, bold), height = text.lineHeight(px, bold);
    const int lines = 1 + static_cast<int>(std::count(s.begin(), s.end(), '\n'));
    const float total = static_cast<float>((lines - 1) * skip + height);
    const int top = textPixel((y0 + y1) * 0.5f - total * 0.5f);
    const int haloR = std::max(1, (px + 8) / 16);
    float lastRight = x0;
    size_t from = 0;
    for (int i = 0; i < lines; ++i) {
        size_t to = s.find('\n', from);
        if (to == std::string_view::npos) to = s.size();
        std::string_view line = s.substr(from, to - from);
        from = to + 1;
        if (line.empty()) continue;
        const int y = top + i * skip;
        // Lines wholly off the canvas cost no rasterising.
        if (y > canvasClip.y1 || y + height < canvasClip.y0) continue;
        std::shared_ptr<TextBitmap> bm = text.line(line, px, bold);
        if (!bm || bm->width == 0) continue;
        const float w = static_cast<float>(bm->width);
        float left = x0;
        if (align == TextAlign::Center) left = (x0 + x1) * 0.5f - w * 0.5f;
        else if (align == TextAlign::Right) left = x1 - w;
        const int x = textPixel(left);
        lastRight = static_cast<float>(x) + w;
        d.x0 = std::min(d.x0, x);
        d.x1 = std::max(d.x1, x + bm->width);
        d.y0 = std::min(d.y0, y);
        d.y1 = std::max(d.y1, y + bm->height);
        Cmd cmd;
        cmd.c = {static_cast<float>(x), static_cast<float>(y)};
        cmd.x0 = static_cast<float>(x - haloR - 1);
        cmd.x1 = static_cast<float>(x + bm->width + haloR + 1);
        cmd.y0 = static_cast<float>(y - haloR - 1);
        cmd.y1 = static_cast<float>(y + bm->height + haloR + 1);
        if (halo) {
            text.ensureHalo(*bm, haloR);
            cmd.kind = Cmd::Kind::HaloMask;
            cmd.st.fill = *halo;
            cmd.bm = bm;
            cmds.push_back(cmd);
        }
        cmd.kind = Cmd::Kind::Mask;
        cmd.st.fill = paint;
        cmd.bm = std::move(bm);
        cmds.push_back(std::move(cmd));
    }
    if (d.x1 > d.x0) drawn.push_back(std::move(d));
    return lastRight;
}

void Renderer::Impl::recordRoundRect(float x, float y, float w, float h, float radius, const raster::ShapeStyle& st) {
    if (!(w > 0 && h > 0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return;
    Cmd cmd;
    cmd.kind = Cmd::Kind::RoundRect;
    cmd.st = st;
    cmd.c = {x, y};
    cmd.a = w;
    cmd.b = h;
    cmd.width = radius;
    cmd.x0 = x - 1;
    cmd.x1 = x + w + 1;
    cmd.y0 = y - 1;
    cmd.y1 = y + h + 1;
    cmds.push_back(std::move(cmd));
}

void Renderer::Impl::recordPanel(const Panel& p, const Rect& r) {
    const float s = fit.scale;
    raster::ShapeStyle st;
    st.fill = raster::Paint(p.fillColor());
    st.outline = raster::Paint(p.outline);
    st.outlineWidth = std::max(0.0f, p.outlineWidth * s);
    if (!st.fill.visible() && !(st.outline.visible() && st.outlineWidth > 0)) return;
    const Vec2 tl = fit.toPixel({r.x, r.y + r.h});
    recordRoundRect(tl.x, tl.y, r.w * s, r.h * s, p.cornerRadius * s, st);
}

void Renderer::Impl::recordUi(Engine& engine) {
    collectUi(engine, ui);
    const float s = fit.scale;
    // Recorded in the order collectUi delivers, so a later item covers an earlier one.
    for (const UiItem& it : ui) {
        const Graphic* g = it.graphic;
        const Rect& r = it.rect;
        const Vec2 tl = fit.toPixel({r.x, r.y + r.h});
        const float x0 = tl.x, y0 = tl.y, x1 = tl.x + r.w * s, y1 = tl.y + r.h * s;
        if (auto* im = dynamic_cast<const Image*>(g)) {
            // A fill amount that is not finite counts as empty, and an empty image records
            // nothing.
            const float f = std::isfinite(im->fillAmount) ? std::clamp(im->fillAmount, 0.0f, 1.0f) : 0.0f;
            if (f <= 0) continue;
            raster::ShapeStyle st;
            st.fill = raster::Paint(im->color);
            // The rectangle keeps its full size and only the part right of the cut is left out. An
            // image from x 100 to 300 filled to 0.25 is cut at 150.
            if (f < 1) st.cutRight = x0 + (x1 - x0) * f;
            if (st.fill.visible()) recordRoundRect(x0, y0, x1 - x0, y1 - y0, im->cornerRadius * s, st);
        } else if (auto* lb = dynamic_cast<const Label*>(g)) {
            int px = fontPixels(lb->fontSize * s);
            // The size is settled before recording because recordText itself never shrinks
            // anything.
            if (lb->shrinkToFit) px = fitPixels(lb->text, px, lb->bold, x1 - x0, y1 - y0);
            recordText(lb, lb->text, px, lb->bold, x0, y0, x1, y1, lb->align, raster::Paint(lb->color));
        } else if (auto* in = dynamic_cast<const InputField*>(g)) {
            // An input field is itself a Panel, so it has to be tested before the Panel branch,
            // which would otherwise take it and draw only its frame.
            recordPanel(*in, r);
            // Capped at a quarter of the width so that both pads leave at least half the field for
            // text: font size 20 asks for 8 units, but a field 24 wide gets 6.
            const float pad = std::min(in->fontSize * 0.4f, r.w * 0.25f) * s;
            const int px = fontPixels(in->fontSize * s);
            // Only real text moves this; with a placeholder the caret stays at the start.
            float end = x0 + pad;
            if (!in->text.empty())
                end = recordText(in, in->text, px, false, x0 + pad, y0, x1 - pad, y1, TextAlign::Left,
                                 raster::Paint(in->textColor));
            else if (!in->placeholder.empty())
                recordText(in, in->placeholder, px, false, x0 + pad, y0, x1 - pad, y1, TextAlign::Left,
                           raster::Paint(in->placeholderColor));
            if (in->focused) {
                raster::ShapeStyle caret;
                caret.fill = raster::Paint(in->textColor);
                const float ch = static_cast<float>(px) * 1.1f;
                // The caret stands one pixel after the text, centred vertically. At size 28 it is
                // 2 pixels wide and 30.8 high; small sizes keep a width of one pixel.
                recordRoundRect(end + 1, (y0 + y1 - ch) * 0.5f, std::max(1.0f, static_cast<float>(px) / 14.0f), ch,
                                0, caret);
            }
        } else if (auto* p = dynamic_cast<const Panel*>(g)) {
            recordPanel(*p, r);  // buttons and scroll views too
        }
    }
}

Renderer::Renderer(std::string fontPath) : impl_(std::make_unique<Impl>()) {
    int index = 0;
    std::string why;
    if (fontPath.empty()) {
        if (!findChineseFont(fontPath, index, &why)) {
            impl_->error = why;
            return;
        }
    }
    if (!impl_->text.open(fontPath, index, &why)) impl_->error = why;
}

Renderer::~Renderer() = default;

bool Renderer::ok() const { return impl_->text.ok(); }
const std::string& Renderer::error() const { return impl_->error; }
void Renderer::setTextCache(bool on) { impl_->text.setCache(on); }
// Zero and negative numbers select the default. The upper limit is the pool's 15 helpers plus the
// calling thread.
void Renderer::setThreads(int n) { impl_->threads = n > 0 ? std::min(n, BandPool::kMaxHelpers + 1) : defaultThreads(); }
void Renderer::render(Engine& engine, int width, int height) { impl_->frame(engine, width, height); }
// Returns the renderer's own image, which the next render() overwrites; copy it to keep a frame.
const Image32& Renderer::image() const { return impl_->img; }
const std::vector<DrawnText>& Renderer::drawnTexts() const { return impl_->drawn; }
size_t Renderer::textCacheEntries() const { return impl_->text.cachedLines(); }

bool Renderer::writePng(const std::string& path, std::string* err) const {
    // The namespace is needed because the member function of the same name hides the free one.
    return eng::writePng(impl_->img, path, err);
}

bool renderScreenshot(Engine& engine, const std::string& path, int w, int h, std::string* err) {
    // Sizes out of range are refused here, while render() clamps them silently and would write a
    // picture of another size than the one asked for.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        if (err) *err = "screenshot size out of range: " + std::to_string(w) + " x " + std::to_string(h);
        return false;
    }
    Renderer r;
    // Only logged: the picture is still rendered and written, and the return value reports the
    // writing alone.
    if (!r.ok()) engine.log().error("screenshot without text: " + r.error());
    r.render(engine, w, h);
    return r.writePng(path, err);
}

}  // namespace eng
