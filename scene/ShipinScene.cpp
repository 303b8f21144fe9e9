// The advertising test panel: two columns of buttons, the banner's two
// fields, and the info text at the foot, above where a banner strip shows.
#include "scene/ShipinScene.h"

#include <string>

#include "JiaoBen/Shipin.h"
#include "platform/ui/Ui.h"
#include "scene/UiKit.h"

namespace scene {

namespace {

using namespace eng;

using namespace scene::ui;

constexpr Color kBackdrop = Color::rgb(18, 22, 34);
constexpr Color kButtonFace = Color::rgb(52, 92, 160);
// Sets the three play buttons apart from the load and setup buttons, which take kButtonFace by
// default.
constexpr Color kPlayFace = Color::rgb(200, 120, 30);
constexpr Color kFieldFace = Color::rgb(235, 238, 245);
constexpr Color kInfoFace = Color::rgb(30, 36, 54);

// The left column spans 60 to 520 and the right one 560 to 1020, leaving 40 between them; rows are
// 120 high at a step of 140, leaving 20.
constexpr float kLeftX = 60, kRightX = 560, kColumnW = 460, kRowH = 120, kRowStep = 140;
// Rows count downwards from here. The last one, row 8, has its lower edge at 1620 - 8 * 140 = 500,
// exactly the top of kInfo (200 + 300), so a further row would overlap the info panel.
constexpr float kTopRowY = 1620;  // bottom edge of the first row
constexpr float kFontButton = 40, kFontTitle = 64, kFontInfo = 32, kFontField = 36;
constexpr Rect kTitle{60, 1760, 960, 110};
constexpr Rect kInfo{60, 200, 960, 300};

// The caption style is the same for all buttons of the panel; only the face colour varies. Of what
// captioned returns, just the button is kept, for the Shipin field it is assigned to.
Ref<Button> button(Engine& e, const Node& canvas, const char* name, Rect r, const std::string& caption,
                   Color face = kButtonFace) {
    return captioned(e, canvas, name, r, face, caption, {kFontButton, kAdvertText, false}, kNoOutline).button;
}

// Builds an input box without a caption of its own; build puts a separate label above it. The
// placeholder is set apart from any entered text.
Ref<InputField> field(Engine& e, const Node& canvas, const char* name, Rect r, const std::string& placeholder) {
    Node n = element(e, canvas, name, r);
    auto& f = n.obj->addComponent<InputField>();
    f.color = kFieldFace;
    f.cornerRadius = 14;
    f.placeholder = placeholder;
    f.fontSize = kFontField;
    return &f;
}

// Gives the rectangle of a grid place, with y as its lower edge. A wide cell runs from the left
// column's start to the right column's end, 560 + 460 - 60 = 960, the width of the title and the
// info panel; it is meant for right = false, since it would otherwise start at 560 and run off to
// 1520.
Rect cell(int row, bool right, bool wide = false) {
    return {right ? kRightX : kLeftX, kTopRowY - float(row) * kRowStep, wide ? kRightX + kColumnW - kLeftX : kColumnW,
            kRowH};
}

void build(Engine& e) {
    GameObject& canvasObj = e.createObject("Canvas");
    auto& cr = canvasObj.addComponent<UiRect>();
    cr.size = {kCanvasWidth, kCanvasHeight};
    canvasObj.addComponent<Canvas>();
    addPanel(canvasObj, kBackdrop, 0, false);
    const Node canvas{&canvasObj, {0, 0, kCanvasWidth, kCanvasHeight}};

    label(e, canvas, "Shipin_title", kTitle, "广告测试", kFontTitle, kAdvertText);

    // The panel's fields are set before its created hook binds them.
    GameObject& holder = e.createObject("Shipin", &canvasObj);
    auto& p = holder.addComponent<Shipin>();
    p.initButton = button(e, canvas, "initButton", cell(0, false), "初始化");
    p.requestPermissionButton = button(e, canvas, "requestPermissionButton", cell(0, true), "请求权限");
    p.uploadUserActionButton = button(e, canvas, "uploadUserActionButton", cell(1, false, true), "上报用户行为");
    // From here the rows go by kind of advert: a pair of load buttons, portrait left and landscape
    // right, then a wide play button below. The banner has its two fields in between.
    p.loadRewardVideoVerticalButton = button(e, canvas, "loadRewardVideoVerticalButton", cell(2, false), "竖屏加载激励视频");
    p.loadRewardVideoHorizontalButton =
        button(e, canvas, "loadRewardVideoHorizontalButton", cell(2, true), "横屏加载激励视频");
    p.playRewardVideoButton = button(e, canvas, "playRewardVideoButton", cell(3, false, true), "播放激励视频", kPlayFace);
    p.loadBannerVerticalButton = button(e, canvas, "loadBannerVerticalButton", cell(4, false), "竖屏加载横幅");
    p.loadBannerHorizontalButton = button(e, canvas, "loadBannerHorizontalButton", cell(4, true), "横屏加载横幅");
    // Row 5 is split by height. With its lower edge at 920, the caption takes 1000 to 1040 and the
    // field 920 to 996, which leaves 4 between them.
    Rect base = cell(5, false), off = cell(5, true);
    label(e, canvas, "bannerBaselineInput_caption", {base.x, base.y + kRowH - 40, base.w, 40}, "横幅基线 (0 底部 / 1 顶部)",
          28, kAdvertDim, TextAlign::Left);
    label(e, canvas, "bannerOffsetInput_caption", {off.x, off.y + kRowH - 40, off.w, 40}, "横幅偏移", 28, kAdvertDim,
          TextAlign::Left);
    p.bannerBaselineInput = field(e, canvas, "bannerBaselineInput", {base.x, base.y, base.w, kRowH - 44}, "0");
    p.bannerOffsetInput = field(e, canvas, "bannerOffsetInput", {off.x, off.y, off.w, kRowH - 44}, "0");
    p.playBannerButton = button(e, canvas, "playBannerButton", cell(6, false, true), "播放横幅", kPlayFace);
    p.loadSplashVerticalButton = button(e, canvas, "loadSplashVerticalButton", cell(7, false), "竖屏加载开屏");
    p.loadSplashHorizontalButton = button(e, canvas, "loadSplashHorizontalButton", cell(7, true), "横屏加载开屏");
    p.playSplashButton = button(e, canvas, "playSplashButton", cell(8, false, true), "播放开屏", kPlayFace);

    const Node info = panel(e, canvas, "infoText_panel", kInfo, kInfoFace);
    // The rectangle is in canvas coordinates although the parent is the info panel, hence the
    // added kInfo.x and kInfo.y. The text starts out empty.
    p.infoText = label(e, info, "infoText", {kInfo.x + 20, kInfo.y + 10, kInfo.w - 40, kInfo.h - 20}, "", kFontInfo,
                       kAdvertText, TextAlign::Left);
}

}  // namespace

// Hands over build as a callback without calling it here; the name comes from Shipin so that both
// sides use the same one.
void registerShipinScene(Engine& e) { e.registerScene(Shipin::kScene, build); }

}  // namespace scene
