// The renderer on small scenes of its own: camera conversions, shapes,
// sorting, the fill of UI images, text, letterboxing and screenshots read
// back from PNG. Pixels are checked by colour at a few chosen spots.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/FontFinder.h"
#include "platform/render/Png.h"
#include "platform/render/Raster.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

using namespace eng;

namespace {

// Expected wherever a test claims nothing was drawn; the constructor gives the camera this same
// background, so an uncovered pixel matches it.
const Color kBackground = Color::rgb(24, 30, 40);

struct Rgb {
    int r, g, b;
};
// Red sits in the lowest byte, then green, then blue; the top byte is dropped. 0xFF281E18 unpacks
// to 24, 30, 40, which is the background colour.
Rgb rgbAt(const Image32& img, int x, int y) {
    const uint32_t v = img.at(x, y);
    return {int(v & 255), int((v >> 8) & 255), int((v >> 16) & 255)};
}

::testing::AssertionResult colourAt(const Image32& img, int x, int y, Color c, int tol = 12) {
    // The tolerance holds for each channel separately and includes its limit, so with 12 a red of
    // 220 accepts 208 to 232. Alpha is not compared. The failure text prints both colours, so a
    // wrong pixel can be read straight from the test log.
    const Rgb p = rgbAt(img, x, y);
    // Color holds its channels as fractions of 1; adding 0.5 before the cast rounds to the nearest
    // byte instead of cutting down.
    const int r = int(c.r * 255 + 0.5f), g = int(c.g * 255 + 0.5f), b = int(c.b * 255 + 0.5f);
    if (std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << p.r << "," << p.g << "," << p.b
                                         << ", expected " << r << "," << g << "," << b;
}

// All three channels must pass 200, so a strongly coloured pixel fails: the orange 255, 140, 30 is
// rejected for its green and blue. That lets the screenshot test count white text on a dark panel.
bool bright(const Image32& img, int x, int y) {
    const Rgb p = rgbAt(img, x, y);
    return p.r > 200 && p.g > 200 && p.b > 200;
}

// GoogleTest builds a new fixture for each TEST_F, so a scene never carries over into the next
// test. The raw pointers refer to objects made through the engine member, and the fixture never
// deletes them.
class RenderTest : public ::testing::Test {
protected:
    // The camera is made before a test body can add anything, which makes it the first camera in
    // the scene; the main camera test depends on that.
    RenderTest() {
        camObj = &e.createObject("Main Camera");
        cam = &camObj->addComponent<Camera>();
        cam->background = kBackground;
    }

    // Returning the component lets a caller set what only some shapes use, such as ringWidth or
    // sides, after the common values are in place.
    SpriteRenderer& sprite(Shape shape, Vec3 at, Vec2 size, Color color, int order = 0) {
        GameObject& o = e.createObject("sprite");
        o.transform().localPosition = at;
        auto& s = o.addComponent<SpriteRenderer>();
        s.shape = shape;
        s.size = size;
        s.color = color;
        s.sortingOrder = order;
        return s;
    }
    GameObject& uiElement(float x, float y, float w, float h) {
        GameObject& o = e.createObject("ui", canvas());
        auto& r = o.addComponent<UiRect>();
        // With anchor and pivot both at zero, position is the element's lower-left corner measured
        // from the lower-left of the canvas, y going up. Tests can then state plain rectangles.
        r.anchor = r.pivot = {0, 0};
        r.position = {x, y};
        r.size = {w, h};
        return o;
    }
    GameObject* canvas() {
        // The canvas is made on first use and shared afterwards, so tests without UI elements run
        // with no canvas at all.
        if (!canvas_) {
            canvas_ = &e.createObject("Canvas");
            canvas_->addComponent<Canvas>();
        }
        return canvas_;
    }
    // World units -> pixels of a 540 x 960 image with the camera at the origin
    // (orthoSize 960: one world unit is half a pixel), worked out by hand.
    static int px(float worldX) { return int((540 + worldX) * 0.5f); }
    // Image rows count down while world y goes up, hence the subtraction: py(400) is row 280 and
    // py(-700) is row 830.
    static int py(float worldY) { return int((960 - worldY) * 0.5f); }

    Engine e;
    GameObject* camObj = nullptr;
    Camera* cam = nullptr;
    GameObject* canvas_ = nullptr;
};

// ---------------------------------------------------------------- camera

TEST_F(RenderTest, CameraConvertsBetweenWorldAndScreenWhenMoved) {
    camObj->transform().localPosition = {100, -50, 0};
    cam->orthoSize = 480;  // two canvas units per world unit
    struct Case {
        Vec3 world;
        Vec2 screen;
    } cases[] = {
        {{100, -50, 0}, {540, 960}},
        {{110, -50, 0}, {560, 960}},
        {{100, 430, 0}, {540, 1920}},  // the top edge of the view
        {{-170, -530, 0}, {0, 0}},     // the bottom-left corner
    };
    // Each direction is compared with hand-worked values rather than with the other. A plain round
    // trip would still pass if both conversions shared the same wrong scale or offset. For the
    // second case, 10 world units right of the camera give 540 + 10 * 2 = 560.
    for (const Case& c : cases) {
        const Vec2 s = cam->worldToScreen(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3);
        const Vec3 w = cam->screenToWorld(c.screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-3);
        EXPECT_NEAR(w.y, c.world.y, 1e-3);
    }
    // A child camera sits at its world position.
    GameObject& rig = e.createObject("rig");
    rig.transform().localPosition = {1000, 0, 0};
    // Passing false leaves the local position at 100, so the camera's world x becomes 1000 + 100 =
    // 1100, the expected value at the middle of the screen.
    camObj->setParent(&rig, false);
    EXPECT_NEAR(cam->screenToWorld({540, 960}).x, 1100, 1e-3);
}

// The choice must follow visibility at the time of the call: hiding the first camera hands over to
// the second, and hiding both gives null, which callers have to expect.
TEST_F(RenderTest, MainCameraIsTheFirstShownOne) {
    Camera& second = e.createObject("second").addComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    camObj->setActive(false);
    EXPECT_EQ(Camera::main(), &second);
    second.gameObject().setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

// ---------------------------------------------------------------- shapes

TEST_F(RenderTest, ShapesCoverTheirOwnOutlines) {
    const Color c = Color::rgb(230, 80, 70);
    sprite(Shape::Circle, {-300, 600, 0}, {200, 200}, c);
    // The radius is 100, so the band covers distances 70 to 100 from the centre; the spot at 85
    // lies in its middle.
    sprite(Shape::Ring, {0, 600, 0}, {200, 200}, c).ringWidth = 30;
    sprite(Shape::Triangle, {300, 600, 0}, {200, 200}, c);
    sprite(Shape::Diamond, {-300, 200, 0}, {200, 200}, c);
    // The hexagon has a corner at the top and flat sides left and right. Those sides are 100 * cos
    // 30, about 86.6, from the centre, so 80 is inside and 95 outside although both fit the
    // bounding box.
    sprite(Shape::Polygon, {0, 200, 0}, {200, 200}, c).sides = 6;
    SpriteRenderer& bar = sprite(Shape::Rectangle, {300, 200, 0}, {200, 60}, c);
    // After the turn the bar reaches 100 up and down but just 30 sideways. The spots 80 above and
    // 80 beside the centre would swap results if the rotation were ignored.
    bar.transform().setEulerAngles({0, 0, 90});  // now standing up
    SpriteRenderer& ringed = sprite(Shape::Circle, {-300, -200, 0}, {200, 200}, c);
    ringed.outline = Color::rgb(255, 255, 255);
    ringed.outlineWidth = 12;
    SpriteRenderer& big = sprite(Shape::Rectangle, {200, -200, 0}, {100, 100}, c);
    // Scale applies to the x axis alone: 90 units to the right is now inside the half width of
    // 100, while 80 units down is still beyond the half height of 50.
    big.transform().localScale = {2, 1, 1};  // 200 x 100

    Renderer r;
    r.render(e, 540, 960);
    const Image32& img = r.image();
    struct Spot {
        const char* what;
        float x, y;
        bool filled;
    } spots[] = {
        {"circle centre", -300, 600, true},     {"circle edge inside", -300 + 90, 600, true},
        {"circle bbox corner", -300 + 90, 690, false},
        {"ring hole", 0, 600, false},           {"ring band", 85, 600, true},
        {"triangle near tip", 300, 680, true},  {"triangle top-left", 230, 680, false},
        {"triangle base corner", 215, 510, true},
        {"diamond near tip", -300, 680, true},  {"diamond corner", -300 + 80, 200 + 80, false},
        {"hexagon near top vertex", 0, 290, true}, {"hexagon beside flat side", 95, 200, false},
        {"hexagon inside flat side", 80, 200, true},
        {"turned bar above", 300, 280, true},   {"turned bar beside", 380, 200, false},
        {"scaled rect wide", 290, -200, true},  {"scaled rect not tall", 200, -280, false},
    };
    // Spots keep a few units away from the outlines so that edge smoothing does not decide the
    // result. The diamond's corner spot, for instance, has 80 + 80 = 160 against a limit of 100.
    for (const Spot& s : spots)
        EXPECT_TRUE(colourAt(img, px(s.x), py(s.y), s.filled ? c : kBackground)) << s.what;
    EXPECT_TRUE(colourAt(img, px(-300), py(-200), c)) << "outlined circle fill";
    // This spot is 95 from the centre of a circle of radius 100, so the outline has to reach
    // inward from the edge and not just surround the shape.
    EXPECT_TRUE(colourAt(img, px(-300 + 95), py(-200), Color::rgb(255, 255, 255))) << "outline band";
}

// A turned rectangle reaches past its larger half side: its corners must
// still be drawn in the bands they reach, and it must not be dropped while a
// corner is on the canvas.
TEST_F(RenderTest, ATurnedRectangleKeepsItsCornersInEveryBand) {
    const Color red = Color::rgb(230, 40, 40);
    sprite(Shape::Rectangle, {0, 0, 0}, {200, 200}, red).transform().setEulerAngles({0, 0, 45});
    // Its centre just off the right edge; only the left corner reaches in.
    sprite(Shape::Rectangle, {590, -600, 0}, {200, 200}, red).transform().setEulerAngles({0, 0, 45});
    Renderer r;
    r.render(e, 540, 960);
    const Image32& img = r.image();
    // The corners lie 141 units (70.7 pixels) from the centre.
    for (float d : {60.0f, 130.0f, 136.0f})
        for (Vec2 dir : {Vec2{0, 1}, Vec2{0, -1}, Vec2{1, 0}, Vec2{-1, 0}})
            EXPECT_TRUE(colourAt(img, px(dir.x * d), py(dir.y * d), red)) << d << " along " << dir.x << "," << dir.y;
    EXPECT_TRUE(colourAt(img, px(590 - 136), py(-600), red)) << "the corner on the canvas";
}

TEST_F(RenderTest, SortingOrderThenCreationOrderThenHiddenOnesNot) {
    const Color green = Color::rgb(40, 200, 90), blue = Color::rgb(50, 90, 230);
    const Color first = Color::rgb(220, 40, 220), second = Color::rgb(40, 220, 220);
    // Creation order alone would put the diamond on top, so green at the shared centre proves that
    // sortingOrder is compared first.
    sprite(Shape::Rectangle, {200, 400, 0}, {100, 100}, green, 1);  // made first, drawn later
    sprite(Shape::Diamond, {200, 400, 0}, {200, 200}, blue, 0);
    sprite(Shape::Circle, {-200, 400, 0}, {200, 200}, first, 5);
    // Same place, size and order as the circle before it; the one created later must cover it.
    sprite(Shape::Circle, {-200, 400, 0}, {200, 200}, second, 5);
    GameObject& hiddenParent = e.createObject("hidden");
    // The square itself stays active; it must vanish because its parent is inactive. The next
    // sprite covers the other case, a disabled component on an active object.
    sprite(Shape::Rectangle, {0, -400, 0}, {200, 200}, Color::rgb(255, 255, 255)).gameObject().setParent(&hiddenParent);
    hiddenParent.setActive(false);
    sprite(Shape::Rectangle, {0, 0, 0}, {200, 200}, Color::rgb(255, 255, 255)).enabled = false;

    Renderer r;
    r.render(e, 540, 960);
    const Image32& img = r.image();
    EXPECT_TRUE(colourAt(img, px(200), py(400), green));
    // 70 above the centre is outside the square's half height of 50 but inside the diamond, so the
    // lower sprite shows there.
    EXPECT_TRUE(colourAt(img, px(200), py(400 + 70), blue));
    EXPECT_TRUE(colourAt(img, px(-200), py(400), second));
    EXPECT_TRUE(colourAt(img, px(0), py(-400), kBackground));
    EXPECT_TRUE(colourAt(img, px(0), py(0), kBackground));
}

TEST_F(RenderTest, TranslucentStripCoversItsJointsOnce) {
    GameObject& o = e.createObject("laser");
    auto& line = o.addComponent<LineRenderer>();
    line.width = 40;
    // Half-transparent white makes double drawing visible. One layer over the background red of 24
    // gives about 24 + 0.5 * 231 = 140; a second layer at the joint would lift it to about 198.
    line.color = Color::rgb(255, 255, 255, 128);
    line.setPositionCount(3);
    line.setPosition(0, {-400, 0, 0});
    line.setPosition(1, {0, 0, 0});
    line.setPosition(2, {0, 400, 0});

    Renderer r;
    r.render(e, 540, 960);
    const Image32& img = r.image();
    const Rgb mid = rgbAt(img, px(-200), py(0)), joint = rgbAt(img, px(0), py(0));
    EXPECT_GT(mid.r, 120);
    EXPECT_EQ(mid.r, joint.r);  // not darker or brighter where the segments meet
    EXPECT_TRUE(colourAt(img, px(-200), py(40), kBackground));  // 20 units of half width, then nothing
    EXPECT_TRUE(colourAt(img, px(0), py(200), Color::rgb(140, 143, 148), 8));
}

// ---------------------------------------------------------------- raster

// Every pixel shaded the plain way: its distance from every edge, its
// coverage, the blend rounded to nearest. The rasteriser skips most of this
// (spans, four pixels at a time) and must land on the same bytes.
namespace reference {

int alpha255(float a) { return !(a > 0) ? 0 : a >= 1 ? 255 : int(a * 255.0f + 0.5f); }
int rounded(int x) { return (2 * x + 255) / 510; }  // x / 255 to nearest
void blend(uint32_t& d, const raster::Paint& p, float cov) {
    const int a = alpha255(p.a * cov);
    if (a <= 0) return;
    const int ia = 255 - a;
    const int c[3] = {p.r, p.g, p.b};
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) out |= uint32_t(rounded(c[k] * a + int((d >> (8 * k)) & 255) * ia)) << (8 * k);
    d = out | uint32_t(a + rounded(int(d >> 24) * ia)) << 24;
}
float coverage(float d, bool aa) { return aa ? std::clamp(0.5f - d, 0.0f, 1.0f) : d <= 0 ? 1.0f : 0.0f; }

void convex(Image32& img, const raster::IRect& clip, const std::vector<Vec2>& pts, const raster::ShapeStyle& st) {
    float mx = 0, my = 0, x0 = 3e38f, y0 = 3e38f, x1 = -3e38f, y1 = -3e38f;
    for (Vec2 p : pts) {
        mx += p.x, my += p.y;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    mx /= float(pts.size()), my /= float(pts.size());
    struct Edge {
        float nx, ny, c;
    };
    std::vector<Edge> edges;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        const float ex = b.x - a.x, ey = b.y - a.y, len = std::sqrt(ex * ex + ey * ey);
        float nx = ey / len, ny = -ex / len;
        if (nx * (mx - a.x) + ny * (my - a.y) > 0) nx = -nx, ny = -ny;
        edges.push_back({nx, ny, nx * a.x + ny * a.y});
    }
    const bool outline = st.outlineWidth > 0 && st.outline.visible();
    const raster::IRect box = raster::bounds(clip, x0, y0, x1, y1);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float d = -3e38f;
            for (const Edge& e : edges) d = std::max(d, e.nx * px + e.ny * py - e.c);
            uint32_t& out = img.pixels[size_t(y) * size_t(img.width) + size_t(x)];
            const float outer = coverage(d, st.antiAlias);
            if (outer <= 0) continue;
            if (!outline) {
                blend(out, st.fill, outer);
                continue;
            }
            const float inner = coverage(d + st.outlineWidth, st.antiAlias);
            if (inner > 0) blend(out, st.fill, inner);
            if (outer > inner) blend(out, st.outline, outer - inner);
        }
}

void roundedRect(Image32& img, const raster::IRect& clip, float x, float y, float w, float h, float radius,
                 const raster::ShapeStyle& st) {
    const float hw = w * 0.5f, hh = h * 0.5f, cx = x + hw, cy = y + hh;
    const float r = std::clamp(radius, 0.0f, std::min(hw, hh)), bx = hw - r, by = hh - r;
    const bool outline = st.outlineWidth > 0 && st.outline.visible();
    const raster::IRect box = raster::bounds(clip, x, y, x + w, y + h);
    for (int py = box.y0; py < box.y1; ++py)
        for (int px = box.x0; px < box.x1; ++px) {
            if (float(px) >= std::ceil(st.cutRight)) continue;
            const float qx = std::fabs(float(px) + 0.5f - cx) - bx, qy = std::fabs(float(py) + 0.5f - cy) - by;
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            const float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
            const float cut = std::clamp(st.cutRight - float(px), 0.0f, 1.0f);
            uint32_t& out = img.pixels[size_t(py) * size_t(img.width) + size_t(px)];
            const float outer = coverage(d, st.antiAlias) * cut;
            if (outer <= 0) continue;
            const float inner = outline ? coverage(d + st.outlineWidth, st.antiAlias) * cut : outer;
            if (inner > 0) blend(out, st.fill, inner);
            if (outline && outer > inner) blend(out, st.outline, outer - inner);
        }
}

}  // namespace reference

// A background with every channel and alpha varying, so each blend shows.
Image32 patterned(int w, int h) {
    Image32 img;
    img.width = w, img.height = h;
    img.pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.pixels[size_t(y) * size_t(w) + size_t(x)] =
                raster::pack((x * 7) & 255, (y * 5) & 255, (x * y) & 255, (x + 3 * y) & 255);
    return img;
}

// Two pictures of one size alike to the byte; the first pixel that differs otherwise.
void expectSamePixels(const Image32& got, const Image32& want) {
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
            if (got.at(x, y) != want.at(x, y) && wrong++ == 0) firstX = x, firstY = y;
    EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY;
}

TEST(RasterTest, ConvexShapesLandOnTheBytesOfTheirDistance) {
    auto regular = [](Vec2 c, float r, int n, float turn) {
        std::vector<Vec2> v;
        for (int i = 0; i < n; ++i) {
            const float a = turn + kPi * 0.5f + 2.0f * kPi * float(i) / float(n);
            v.push_back({c.x + std::cos(a) * r, c.y - std::sin(a) * r});
        }
        return v;
    };
    auto rect = [](float x0, float y0, float x1, float y1) {
        return std::vector<Vec2>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    const raster::Paint amber(Color::rgb(250, 176, 44)), brown(Color::rgb(110, 60, 0)),
        glass(Color::rgb(10, 10, 14, 200)), pale(Color::rgb(200, 255, 220, 90));
    struct Case {
        const char* what;
        std::vector<Vec2> pts;
        raster::Paint fill, outline;
        float outlineWidth;
        bool antiAlias;
        raster::IRect clip;
    };
    const raster::IRect all{0, 0, 160, 120};
    const Case cases[] = {
        {"enemy body: hexagon, outline", regular({61.37f, 58.71f}, 52, 6, 0), amber, brown, 4, true, all},
        {"core: small hexagon", regular({60.9f, 59.2f}, 19.76f, 6, 0), amber, {}, 0, true, all},
        {"bar track: level edges, translucent", rect(20.4f, 30.3f, 98.9f, 39.7f), glass, {}, 0, true, all},
        {"bar: under a pixel tall", rect(20.25f, 50.6f, 61.1f, 51.3f), amber, {}, 0, true, all},
        {"outlined rectangle, both translucent", rect(10.5f, 10.5f, 120.2f, 70.8f), pale, glass, 6.5f, true, all},
        {"thin outline", regular({80.5f, 60.25f}, 40, 5, 0.3f), amber, brown, 0.6f, true, all},
        {"outline wider than the shape", regular({50, 50}, 6, 3, 1), amber, brown, 9, true, all},
        {"turned triangle", regular({90.1f, 40.7f}, 55, 3, 0.7f), pale, brown, 3, true, all},
        {"diamond, no anti-aliasing", regular({70.5f, 60.5f}, 45, 4, 0), amber, brown, 3, false, all},
        {"a band's rows of it", regular({61.37f, 58.71f}, 52, 6, 0.1f), amber, brown, 4, true, {0, 40, 160, 70}},
        {"clipped left and right", regular({80.2f, 60.3f}, 70, 8, 0.2f), glass, brown, 2, true, {31, 0, 129, 120}},
        {"many sides", regular({80.6f, 60.1f}, 58, 64, 0), pale, amber, 5, true, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raster::ShapeStyle st;
        st.fill = c.fill;
        st.outline = c.outline;
        st.outlineWidth = c.outlineWidth;
        st.antiAlias = c.antiAlias;
        Image32 got = patterned(160, 120), want = got;
        raster::drawConvex(got, c.clip, c.pts.data(), c.pts.size(), st);
        reference::convex(want, c.clip, c.pts, st);
        expectSamePixels(got, want);
        EXPECT_NE(got.pixels, patterned(160, 120).pixels) << "drew nothing";
    }
}

// UI panels, buttons and bars: the flat middle of each row is shaded once.
TEST(RasterTest, RoundedRectanglesLandOnTheBytesOfTheirDistance) {
    const raster::Paint panel(Color::rgb(20, 24, 32, 230)), edge(Color::rgb(255, 210, 90)),
        bar(Color::rgb(220, 60, 60));
    struct Case {
        const char* what;
        float x, y, w, h, radius;
        raster::Paint fill, outline;
        float outlineWidth, cutRight;
        bool antiAlias;
    } cases[] = {
        {"panel with an outline", 10.3f, 8.6f, 140.2f, 90.7f, 12, panel, edge, 4, 3e38f, true},
        {"square corners", 5.5f, 5.5f, 120, 60, 0, bar, {}, 0, 3e38f, true},
        {"all corner (a circle)", 30.2f, 20.9f, 80, 80, 40, panel, edge, 3, 3e38f, true},
        {"bar filled part way", 12.4f, 40.2f, 130.6f, 22.3f, 8, bar, {}, 0, 71.3f, true},
        {"outlined, cut on a whole pixel", 12, 30, 130, 50, 10, panel, edge, 5, 90, true},
        {"outline thicker than the corner", 20.7f, 15.1f, 100, 70, 3, panel, edge, 9, 3e38f, true},
        {"no anti-aliasing", 9.5f, 9.5f, 100, 50, 15, bar, edge, 2, 3e38f, false},
    };
    const raster::IRect clip{0, 0, 160, 120};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raster::ShapeStyle st;
        st.fill = c.fill;
        st.outline = c.outline;
        st.outlineWidth = c.outlineWidth;
        st.cutRight = c.cutRight;
        st.antiAlias = c.antiAlias;
        Image32 got = patterned(160, 120), want = got;
        raster::drawRoundedRect(got, clip, c.x, c.y, c.w, c.h, c.radius, st);
        reference::roundedRect(want, clip, c.x, c.y, c.w, c.h, c.radius, st);
        expectSamePixels(got, want);
    }
}

// A band under an opaque panel skips what was drawn before the panel: only
// right where the panel's own drawing leaves nothing of what lay under it.
TEST(RasterTest, APanelCoversABoxOnlyWhereNothingUnderItShows) {
    const raster::Paint bar(Color::rgb(10, 14, 24)), glass(Color::rgb(10, 14, 24, 250)),
        edge(Color::rgb(255, 210, 90)), faint(Color::rgb(255, 210, 90, 120));
    struct Case {
        const char* what;
        raster::IRect box;
        raster::Paint fill, outline;
        float outlineWidth, cutRight;
        bool covers, shows;  // the answer; whether anything under it shows there
    } cases[] = {
        {"rows of the straight part, edge to edge", {0, 40, 160, 60}, bar, {}, 0, 3e38f, true, false},
        {"a row into the corners", {0, 10, 160, 60}, bar, {}, 0, 3e38f, false, true},
        {"one column past the edge", {0, 40, 161, 60}, bar, {}, 0, 3e38f, false, true},
        {"nearly opaque", {0, 40, 160, 60}, glass, {}, 0, 3e38f, false, true},
        {"inside an opaque outline", {4, 40, 156, 60}, bar, edge, 4, 3e38f, true, false},
        {"over an opaque outline (left to the band's play)", {0, 40, 160, 60}, bar, edge, 4, 3e38f, false, false},
        {"over a translucent outline", {0, 40, 160, 60}, bar, faint, 4, 3e38f, false, true},
        {"inside a translucent outline", {5, 40, 155, 60}, bar, faint, 4, 3e38f, true, false},
        {"a fill cut inside the box", {0, 40, 160, 60}, bar, {}, 0, 120.5f, false, true},
        {"a fill cut past the box", {0, 40, 120, 60}, bar, {}, 0, 130, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raster::ShapeStyle st;
        st.fill = c.fill;
        st.outline = c.outline;
        st.outlineWidth = c.outlineWidth;
        st.cutRight = c.cutRight;
        // The panel: pixels 0..160 x 0..100, corners of 16.
        EXPECT_EQ(raster::roundedRectCovers(c.box, 0, 0, 160, 100, 16, st), c.covers);
        Image32 a = patterned(170, 110), b = a;
        for (uint32_t& p : b.pixels) p = ~p;
        const raster::IRect all{0, 0, 170, 110};
        raster::drawRoundedRect(a, all, 0, 0, 160, 100, 16, st);
        raster::drawRoundedRect(b, all, 0, 0, 160, 100, 16, st);
        bool same = true;
        for (int y = c.box.y0; y < c.box.y1; ++y)
            for (int x = c.box.x0; x < c.box.x1; ++x) same = same && a.at(x, y) == b.at(x, y);
        EXPECT_EQ(!same, c.shows);
    }
}

// Masks (text) blend four pixels at a time and one by one at the ends: every
// coverage, over every kind of background, at a few paint alphas.
TEST(RasterTest, MasksBlendEveryCoverageAsTheRoundedFormula) {
    std::vector<uint8_t> mask(256 * 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 256; ++x) mask[size_t(y * 256 + x)] = uint8_t(y % 2 ? 255 - x : x);
    for (float alpha : {1.0f, 0.5f, 0.07f}) {
        SCOPED_TRACE("alpha " + std::to_string(alpha));
        const raster::Paint paint(Color::rgb(230, 17, 140, 255 * alpha));
        Image32 got = patterned(270, 9), want = got;
        const raster::IRect clip{0, 0, 269, 9};  // cuts the mask's last column off
        raster::blendMask(got, clip, mask.data(), 256, 7, 13, 1, paint);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 256 && 13 + x < 269; ++x)
                reference::blend(want.pixels[size_t(y + 1) * 270 + size_t(13 + x)], paint,
                                 float(mask[size_t(y * 256 + x)]) / 255.0f);
        expectSamePixels(got, want);
    }
}

// ---------------------------------------------------------------- UI

TEST_F(RenderTest, ImageFillDrawsOnlyLeftOfTheFill) {
    const Color red = Color::rgb(220, 60, 60);
    Image& bar = uiElement(100, 900, 800, 100).addComponent<Image>();  // pixels 50..450, rows 460..510
    bar.color = red;
    Renderer r;
    struct Case {
        float fill;
        // The bar starts at column 50 and is 400 wide, so half a fill ends before 50 + 200 = 250
        // and the last column is 249. Values outside 0 to 1 must act like the nearest limit: 1.5
        // fills to 449 and -1 draws nothing.
        int lastDrawn;  // last pixel column drawn; -1 none
    } cases[] = {{0.5f, 249}, {0.25f, 149}, {1.5f, 449}, {-1.0f, -1}, {1.0f, 449}};
    // One renderer serves all cases, so the empty bar right after the full one also shows that a
    // frame keeps nothing of the previous picture.
    for (const Case& c : cases) {
        SCOPED_TRACE("fill " + std::to_string(c.fill));
        bar.setFillAmount(c.fill);
        r.render(e, 540, 960);
        const Image32& img = r.image();
        if (c.lastDrawn >= 0) {
            EXPECT_TRUE(colourAt(img, 55, 485, red));
            EXPECT_TRUE(colourAt(img, c.lastDrawn - 2, 485, red));
        } else {
            EXPECT_TRUE(colourAt(img, 55, 485, kBackground));
        }
        // Three columns past the fill avoids its edge. For the empty bar, max replaces -1 with the
        // bar's left edge, so column 53 is read rather than one outside the bar.
        EXPECT_TRUE(colourAt(img, std::max(c.lastDrawn, 50) + 3, 485, kBackground));
    }
}

TEST(FontTest, FontconfigFindsAFontWithChineseGlyphs) {
    std::string path;
    int index = -1;
    std::string why;
    ASSERT_TRUE(findChineseFont(path, index, &why)) << why;
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, path.c_str(), index, &face), 0) << path << " face " << index;
    EXPECT_NE(FT_Get_Char_Index(face, 0x91D1), 0u);  // 金
    EXPECT_NE(FT_Get_Char_Index(face, 0x4F24), 0u);  // 伤
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

// The rasteriser on its own, on the font the game finds.
class TextRasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!findChineseFont(path, index, &why)) GTEST_SKIP() << why;
        ASSERT_TRUE(text.open(path, index, &why)) << why;
    }
    struct Ink {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive
        long total = 0;
    };
    static Ink ink(const TextBitmap& bm) {
        Ink k;
        for (int y = 0; y < bm.height; ++y)
            for (int x = 0; x < bm.width; ++x)
                if (const int a = bm.alpha[size_t(y) * size_t(bm.width) + size_t(x)]) {
                    k.x0 = std::min(k.x0, x), k.x1 = std::max(k.x1, x);
                    k.y0 = std::min(k.y0, y), k.y1 = std::max(k.y1, y);
                    k.total += a;
                }
        return k;
    }
    std::string path;
    int index = 0;
    TextRaster text;
};

// Layout leans on width() to fit labels; it must be the width the line is
// drawn at, measured or cached, at any size, bold or not.
TEST_F(TextRasterTest, WidthIsTheWidthOfTheDrawnLine) {
    const char* texts[] = {"金币: 100", "伤害 2.00", "再造次数不够", " 0秒 ", "AVATAR To", "é ü ñ", "a\xffz", "x"};
    for (const char* t : texts)
        for (int px : {3, 9, 16, 40, 120})
            for (bool bold : {false, true}) {
                SCOPED_TRACE(std::string(t) + " at " + std::to_string(px) + (bold ? " bold" : ""));
                text.setCache(false);
                const int measured = text.width(t, px, bold);
                std::shared_ptr<TextBitmap> bm = text.line(t, px, bold);
                ASSERT_NE(bm, nullptr);
                EXPECT_EQ(bm->width, measured);
                EXPECT_EQ(bm->height, text.lineHeight(px, bold));
                EXPECT_EQ(bm->alpha.size(), size_t(bm->width) * size_t(bm->height));
                EXPECT_GT(ink(*bm).total, 0);
                text.setCache(true);
                EXPECT_EQ(text.width(t, px, bold), measured);
                EXPECT_EQ(text.line(t, px, bold)->width, measured);
                EXPECT_EQ(text.width(t, px, bold), measured) << "from the cached line";
            }
}

TEST_F(TextRasterTest, GlyphsOfALineShareOneBaselineBoldIncluded) {
    for (int px : {12, 40, 120}) {
        SCOPED_TRACE(px);
        const Ink x = ink(*text.line("x", px, false));
        const Ink line = ink(*text.line("xzxz", px, false));
        const Ink bold = ink(*text.line("x", px, true));
        const Ink tall = ink(*text.line("X", px, false));
        const Ink low = ink(*text.line("g", px, false));
        EXPECT_EQ(line.y1, x.y1);
        EXPECT_EQ(bold.y0, x.y0);
        EXPECT_EQ(bold.y1, x.y1);
        EXPECT_LT(tall.y0, x.y0);
        EXPECT_EQ(tall.y1, x.y1);
        EXPECT_GT(low.y1, x.y1);  // a descender goes below the baseline, inside the box
        EXPECT_LT(low.y1, text.lineHeight(px, false));
    }
}

// Bold thickens the strokes sideways but keeps the advances, so a bold line
// is barely wider than a regular one, however long it is.
TEST_F(TextRasterTest, BoldThickensStrokesAndKeepsTheAdvances) {
    for (int px : {9, 20, 40, 120}) {
        for (const char* t : {"金币", "金币金币金币金币", "2147483647"}) {
            SCOPED_TRACE(std::string(t) + " at " + std::to_string(px));
            const Ink regular = ink(*text.line(t, px, false)), bold = ink(*text.line(t, px, true));
            const int grown = text.width(t, px, true) - text.width(t, px, false);
            EXPECT_GE(grown, 0);
            EXPECT_LE(grown, px / 10 + 1);
            EXPECT_NEAR(bold.x0, regular.x0, px / 20 + 1);  // slanted strokes' corners reach a little out
            EXPECT_NEAR(bold.y0, regular.y0, 1);
            EXPECT_NEAR(bold.y1, regular.y1, 1);
            if (px >= 20) {
                EXPECT_GT(bold.total, regular.total * 13 / 10);
            }
        }
    }
}

// Glyphs kept for putting lines together stay within their bound at the
// largest size and go with the cache; a line drawn afresh from the outlines
// is the one they made.
TEST_F(TextRasterTest, KeptGlyphsStayBoundedAndGoWithTheCache) {
    auto hanzi = [](char32_t c) {
        std::string s;  // three UTF-8 bytes: the range is U+4E00..U+9FFF
        s += char(0xE0 | (c >> 12)), s += char(0x80 | ((c >> 6) & 0x3F)), s += char(0x80 | (c & 0x3F));
        return s;
    };
    const std::string first = hanzi(0x4E00) + hanzi(0x4E01) + hanzi(0x4E03);
    const std::vector<uint8_t> before = text.line(first, TextRaster::kMaxPixels, true)->alpha;
    size_t most = 0;
    for (char32_t c = 0x4E10; c < 0x4E10 + 200; c += 4) {
        std::string line;
        for (char32_t k = c; k < c + 4; ++k) line += hanzi(k);
        ASSERT_NE(text.line(line, TextRaster::kMaxPixels, true), nullptr);
        most = std::max(most, text.keptGlyphBytes());
        EXPECT_LE(text.keptGlyphBytes(), TextRaster::kMaxGlyphBytes);
    }
    EXPECT_GT(most, TextRaster::kMaxGlyphBytes / 2) << "the bound was reached";
    text.setCache(false);
    EXPECT_EQ(text.keptGlyphBytes(), 0u);
    EXPECT_TRUE(text.line(first, TextRaster::kMaxPixels, true)->alpha == before);
}

// Every byte that does not start a well-formed character is drawn as one
// U+FFFD, and a character cut off at the end of the text is read no further
// (the buffers are exactly as long as the text, for the address sanitizer).
TEST_F(TextRasterTest, BrokenUtf8IsDrawnAsReplacementCharacters) {
    const struct {
        std::string bytes;
        int replacements;
    } cases[] = {
        {"\xff", 1},              // never a lead byte
        {"\xe9\x87", 2},          // 金 cut short
        {"\xc0\xaf", 2},          // overlong '/'
        {"\xed\xa0\x80", 3},      // a surrogate
        {"\xf4\x90\x80\x80", 4},  // past U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replacements);
        std::string expected;
        for (int i = 0; i < c.replacements; ++i) expected += "\xef\xbf\xbd";
        const std::unique_ptr<char[]> exact(new char[c.bytes.size()]);
        std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
        const std::string_view broken(exact.get(), c.bytes.size());
        text.setCache(false);
        EXPECT_EQ(text.width(broken, 30, false), text.width(expected, 30, false));
        std::shared_ptr<TextBitmap> bm = text.line(broken, 30, false);
        ASSERT_NE(bm, nullptr);
        EXPECT_TRUE(bm->alpha == text.line(expected, 30, false)->alpha);
    }
}

// A font that cannot be used is named once with the reason, and the raster
// keeps drawing with the font it had.
TEST_F(TextRasterTest, AFontThatCannotBeUsedSaysWhyAndChangesNothing) {
    const std::string notFont = std::string(IDLE_SOURCE_DIR) + "/CMakeLists.txt";
    const struct {
        std::string path;
        int index;
        const char* why;
    } cases[] = {
        {"/nonexistent-dir/font.ttf", 0, "cannot open the file"},
        {notFont, 0, "not a font file"},
        {path, 99, "no such face"},
    };
    const int before = text.width("金币", 40, false);
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(text.open(c.path, c.index, &err));
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        EXPECT_EQ(err.find(c.path), err.rfind(c.path)) << err;
        EXPECT_NE(err.find(c.path), std::string::npos) << err;
        EXPECT_TRUE(text.ok());
        EXPECT_EQ(text.width("金币", 40, false), before);
    }
}

// Pairs come closer where the face has a kerning table: DejaVu Sans
// (fonts-dejavu-core) has one. The game's own font keeps its few Latin pairs
// in OpenType positioning only, which is not read.
TEST(FontTest, KerningPairsComeCloserWhereTheFaceHasThem) {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    TextRaster text;
    std::string why;
    if (!text.open(dejavu, 0, &why)) GTEST_SKIP() << why;
    for (const char* pair : {"AV", "To"}) {
        const std::string a(pair, 1), b(pair + 1, 1);
        EXPECT_LE(text.width(pair, 40, false), text.width(a, 40, false) + text.width(b, 40, false) - 2) << pair;
    }
}

TEST_F(RenderTest, ScreenshotIsAPngShowingLabelAndSpritesWhereTheyStand) {
    Renderer probe;
    if (!probe.ok()) GTEST_SKIP() << probe.error();
    const Color red = Color::rgb(230, 60, 50), orange = Color::rgb(255, 140, 30);
    sprite(Shape::Circle, {-200, 400, 0}, {200, 200}, red);
    GameObject& lineObj = e.createObject("line");
    auto& line = lineObj.addComponent<LineRenderer>();
    line.width = 20;
    line.color = orange;
    line.setPositionCount(2);
    line.setPosition(0, {-300, -700, 0});
    line.setPosition(1, {300, -700, 0});

    Panel& panel = uiElement(40, 1500, 1000, 300).addComponent<Panel>();
    panel.color = Color::rgb(20, 20, 30);
    panel.cornerRadius = 30;
    GameObject& labelObj = e.createObject("label", &panel.gameObject());
    auto& lr = labelObj.addComponent<UiRect>();
    lr.size = {800, 200};  // centred in the panel: canvas 140..940 x 1550..1750
    Label& label = labelObj.addComponent<Label>();
    label.text = "金币: 100";
    label.fontSize = 120;
    label.color = Color::rgb(255, 255, 255);

    const std::string path = ::testing::TempDir() + "render_test_shot.png";
    std::string err;
    // The picture goes through a file and back, so the checks below cover PNG writing and reading
    // as well as drawing.
    ASSERT_TRUE(renderScreenshot(e, path, 540, 960, &err)) << err;
    Image32 img;
    ASSERT_TRUE(readPng(path, img, &err)) << err;
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);

    EXPECT_TRUE(colourAt(img, px(-200), py(400), red));
    EXPECT_TRUE(colourAt(img, px(-200 + 80), py(400), red));
    EXPECT_TRUE(colourAt(img, px(-200 + 120), py(400), kBackground));
    EXPECT_TRUE(colourAt(img, px(0), py(-700), orange));
    EXPECT_TRUE(colourAt(img, px(0), py(-700 + 20), kBackground));
    // 20 units before the line's first point, further than its half width of 10, so even a rounded
    // end would not reach it.
    EXPECT_TRUE(colourAt(img, px(-320), py(-700), kBackground));

    // The label's text: plenty of bright pixels inside its rect (pixels 70..470 x 85..185),
    // centred there, and none elsewhere on the panel.
    int inside = 0, outside = 0, minX = 540, maxX = 0, minY = 960, maxY = 0;
    // The panel covers columns 20 to 519 and rows 60 to 209; the scan stays two pixels inside its
    // border.
    for (int y = 62; y < 208; ++y)
        for (int x = 22; x < 518; ++x) {
            if (!bright(img, x, y)) continue;
            if (x >= 70 && x < 470 && y >= 85 && y < 185) {
                ++inside;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            } else {
                ++outside;
            }
        }
    // This count also guards the centring check: with no bright pixel at all, minX and maxX would
    // keep their start values 540 and 0, whose mean is exactly the expected 270.
    EXPECT_GT(inside, 400);
    EXPECT_EQ(outside, 0);
    EXPECT_NEAR((minX + maxX) / 2.0, 270, 12);
    EXPECT_NEAR((minY + maxY) / 2.0, 135, 12);
    std::remove(path.c_str());

    // A path that cannot be opened must be reported through the return value and the message.
    EXPECT_FALSE(renderScreenshot(e, "/nonexistent-dir/shot.png", 540, 960, &err));
    EXPECT_FALSE(err.empty());
}

TEST_F(RenderTest, OtherShapedImagesLetterboxTheCanvas) {
    Panel& full = uiElement(0, 0, 1080, 1920).addComponent<Panel>();
    // The panel fills the whole canvas, so its colour marks exactly where the canvas lands in the
    // image.
    full.color = Color::rgb(200, 200, 0);
    Renderer r;
    r.render(e, 1000, 960);  // wide: 540 pixels of canvas, 230 of bar each side
    const Image32& wide = r.image();
    ASSERT_EQ(wide.width, 1000);
    EXPECT_FALSE(colourAt(wide, 100, 480, full.color));
    // Canvas columns run from 230 to 769; 240 and 760 test just inside both edges, so a canvas
    // shifted or stretched to one side fails.
    EXPECT_TRUE(colourAt(wide, 240, 480, full.color));
    EXPECT_TRUE(colourAt(wide, 760, 480, full.color));
    EXPECT_FALSE(colourAt(wide, 900, 480, full.color));
    r.render(e, 540, 1200);  // tall: bars of 120 above and below
    // The canvas now takes rows 120 to 1079, so row 130 is just inside and row 1140 falls in the
    // lower bar.
    const Image32& tall = r.image();
    EXPECT_FALSE(colourAt(tall, 270, 60, full.color));
    EXPECT_TRUE(colourAt(tall, 270, 130, full.color));
    EXPECT_FALSE(colourAt(tall, 270, 1140, full.color));
}

TEST_F(RenderTest, TextCacheChangesNothingButStaysBounded) {
    Renderer r;
    if (!r.ok()) GTEST_SKIP() << r.error();
    std::vector<Label*> labels;
    for (int i = 0; i < 60; ++i) {
        // Six columns of 180 and ten rows of 190 fill 1080 x 1900, so the labels do not overlap.
        // The division i / 6 is done in integers before the cast: label 7 goes to column 1, row 1.
        Label& l = uiElement(float(i % 6) * 180, float(i / 6) * 190, 180, 190).addComponent<Label>();
        l.fontSize = 40;
        labels.push_back(&l);
    }
    GameObject& wt = e.createObject("damage");
    WorldText& text = wt.addComponent<WorldText>();
    text.text = "伤害 2.00";

    auto setTexts = [&](int frame) {
        // The index stays below 100, so no text repeats between labels or frames: frame 2, label 5
        // reads 205. Every frame therefore brings 60 strings the cache has not seen.
        for (size_t i = 0; i < labels.size(); ++i) labels[i]->text = "金币 " + std::to_string(frame * 100 + int(i));
    };
    setTexts(0);
    r.render(e, 540, 960);
    // A copy is needed here, because a reference would follow the renderer's image into the next
    // frame and the comparison would be of a picture with itself.
    const Image32 cached = r.image();
    r.setTextCache(false);
    r.render(e, 540, 960);
    EXPECT_TRUE(cached.pixels == r.image().pixels);
    r.setTextCache(true);

    // Changing texts, frame after frame (small frames: the text is what matters).
    for (int frame = 1; frame <= 80; ++frame) {
        setTexts(frame);
        r.render(e, 216, 384);
    }
    // An empty cache would satisfy the upper limit trivially, so it must also be shown to hold
    // something.
    EXPECT_GT(r.textCacheEntries(), 0u);
    EXPECT_LE(r.textCacheEntries(), TextRaster::kMaxEntries);
}

// Bands are shared out among threads: any number of them, frame after frame,
// gives the picture one thread gives, letterbox included.
TEST_F(RenderTest, TheFrameIsTheSameOnAnyNumberOfThreads) {
    const Shape shapes[] = {Shape::Circle, Shape::Ring, Shape::Rectangle, Shape::Triangle, Shape::Polygon,
                            Shape::Diamond};
    for (int i = 0; i < 240; ++i) {
        // Spread over the whole field, large enough to cross several bands each.
        const float x = float((i * 137) % 1040) - 520, y = float((i * 311) % 1880) - 940;
        // Multiplying by the index and taking remainders gives a scattered scene that is identical
        // on each run. Sprite 1 is a ring 65 wide at -383, -629. Every third sprite is translucent
        // and just four sorting orders are used, so overlaps depend on both blending and creation
        // order.
        SpriteRenderer& s = sprite(shapes[i % 6], {x, y, 0}, {40.0f + float(i % 7) * 25, 60},
                                   Color::rgb(60 + i % 190, 200 - i % 150, 90 + i % 120, i % 3 ? 255 : 140), i % 4);
        s.outline = Color::rgb(20, 20, 20);
        s.outlineWidth = float(i % 4);
        s.transform().setEulerAngles({0, 0, float(i * 23 % 360)});
    }
    GameObject& bolt = e.createObject("bolt");
    LineRenderer& line = bolt.addComponent<LineRenderer>();
    // The translucent zigzag runs nearly the full height, so a band that blended a pixel twice or
    // skipped one would change the result.
    line.width = 14;
    line.color = Color::rgb(120, 160, 255, 120);
    line.setPositionCount(4);
    const Vec3 path[] = {{-500, -900, 0}, {300, -200, 0}, {-200, 400, 0}, {480, 930, 0}};
    for (int i = 0; i < 4; ++i) line.setPosition(i, path[i]);
    for (int i = 0; i < 30; ++i) {
        GameObject& o = e.createObject("hp");
        o.transform().localPosition = {float(i * 71 % 1000) - 500, float(i * 173 % 1800) - 900, 0};
        WorldText& t = o.addComponent<WorldText>();
        t.text = std::to_string(i * 1234);
        t.declutter = i % 2 == 0;
    }
    uiElement(0, 1700, 1080, 220).addComponent<Panel>().color = Color::rgb(20, 24, 32, 230);
    Label& caption = uiElement(40, 1720, 1000, 180).addComponent<Label>();
    caption.text = "金币 123456";
    caption.fontSize = 60;

    // The sizes cover an exact fit, bars above and below (700 wide scales the canvas to about 1244
    // high) and bars at the sides (900 high scales it to about 506 wide).
    for (const auto& [w, h] : {std::pair{1080, 1920}, std::pair{700, 1900}, std::pair{1500, 900}}) {
        Renderer one;
        if (!one.ok()) GTEST_SKIP() << one.error();
        one.setThreads(1);
        one.render(e, w, h);
        Renderer many;
        // The same renderer goes through all counts, up and down and including 0, so changing the
        // number between frames is tested too. Pixels must be equal without tolerance.
        for (int threads : {8, 3, 0, 5}) {
            many.setThreads(threads);
            many.render(e, w, h);
            EXPECT_TRUE(one.image().pixels == many.image().pixels) << w << " x " << h << ", " << threads << " threads";
        }
    }
}

}  // namespace
