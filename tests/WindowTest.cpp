// The real window in a real X server (Xvfb), driven as a player drives it:
// a click on 开始游戏 where the window shows it, a few seconds of play, then
// the close a window manager sends (WM_DELETE_WINDOW) or a SIGTERM. The save
// must hold the kills, the process must end with status 0, and a landscape
// window must show the portrait canvas letterboxed. Skipped, with the
// reason, where Xvfb or xdotool is missing or no X server can start.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/Store.h"
#include "platform/ui/Ui.h"
#include "scene/HudTuning.h"

// Last: Xlib's macros (None, Status, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& log,
            int keepFd = -1) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // nothing outlives a crashed test
    ::setpgid(0, 0);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
    }
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd) ::close(fd);
    for (const std::string& kv : env) ::putenv(const_cast<char*>(kv.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// The exit status, or nothing if the process has not ended within `limit`.
std::optional<int> waitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int st = 0;
        if (::waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
        std::string tmpl = (fs::temp_directory_path() / "idle-window-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;

        // Xvfb picks a free display and writes its number to the pipe.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "2400x2400x24", "-nolisten",
                      "tcp"},
                     {}, dir / "xvfb.log", fds[1]);
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) GTEST_SKIP() << "no X server could start: " << slurp(dir / "xvfb.log");
        display = ":" + number;
        x = XOpenDisplay(display.c_str());
        if (!x) GTEST_SKIP() << "no X server could start: cannot connect to " << display;
        // A failed request is a failed check, not the end of the test run.
        XSetErrorHandler([](Display*, XErrorEvent* e) {
            ADD_FAILURE() << "X error " << int(e->error_code) << " on request " << int(e->request_code);
            return 0;
        });
    }
    void TearDown() override {
        if (game > 0) {
            ::kill(game, SIGKILL);
            waitFor(game, 5s);
        }
        if (x) XCloseDisplay(x);
        if (xvfb > 0) {
            ::kill(xvfb, SIGTERM);
            if (!waitFor(xvfb, 5s)) ::kill(xvfb, SIGKILL), waitFor(xvfb, 5s);
        }
        if (!dir.empty()) fs::remove_all(dir);
    }

    std::string run(const std::string& command) {
        const std::string line = "DISPLAY=" + display + " " + command + " 2>/dev/null";
        std::string out;
        if (FILE* f = ::popen(line.c_str(), "r")) {
            char buf[256];
            while (size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
            ::pclose(f);
        }
        return out;
    }

    // Starts the game on its own save and waits for its window.
    // `sound`: SDL's audio driver settings (default: a device that plays nothing).
    Window startGame(std::vector<std::string> sound = {"SDL_AUDIODRIVER=dummy"}) {
        // Under the sanitizers the leak check runs here too: the sanitizer
        // build leaves out what the system's libraries keep (app/main.cpp).
        std::vector<std::string> env = {"DISPLAY=" + display, "XDG_DATA_HOME=" + (dir / "data").string(),
                                        "XDG_CONFIG_HOME=" + (dir / "config").string()};
        env.insert(env.end(), sound.begin(), sound.end());
        game = spawn({IDLE_BINARY, "--save", (dir / "save.db").string()}, env, dir / "game.log");
        for (int i = 0; i < 200; ++i) {
            const std::string id = run("xdotool search --name '^idleshooter$'");
            if (!id.empty()) {
                std::this_thread::sleep_for(500ms);  // its first frames
                return static_cast<Window>(std::stoul(id));
            }
            if (waitFor(game, 50ms)) break;
        }
        ADD_FAILURE() << "no window appeared: " << slurp(dir / "game.log");
        return 0;
    }
    eng::Vec2 windowSize(Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(x, w, &a);
        return {static_cast<float>(a.width), static_cast<float>(a.height)};
    }
    // A click where the window shows the centre of the canvas rect.
    void clickAt(Window w, const eng::Rect& r) {
        const eng::Vec2 size = windowSize(w);
        const eng::Vec2 p = eng::CanvasFit::forWindow(int(size.x), int(size.y)).toPixel(r.center());
        run("xdotool mousemove --window " + std::to_string(w) + " " + std::to_string(int(p.x)) + " " +
            std::to_string(int(p.y)) + " click 1");
    }
    // What a window manager sends when the player clicks the close box.
    void requestClose(Window w) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, w, False, NoEventMask, &ev);
        XFlush(x);
    }
    int savedKills() {
        eng::Log log;
        auto store = eng::Store::open((dir / "save.db").string(), log);
        return store ? store->getInt("shadishu", -1) : -1;
    }

    fs::path dir;
    std::string display;
    Display* x = nullptr;
    pid_t xvfb = -1, game = -1;
};

}  // namespace

TEST_F(WindowTest, APlayedGameClosedByTheWindowManagerKeepsItsKillsAndLetterboxesWhenLandscape) {
    const Window w = startGame();
    ASSERT_NE(w, 0u);
    clickAt(w, scene::hud::kStartButton);
    std::this_thread::sleep_for(7s);

    // Landscape: the portrait canvas sits in the middle, the sides stay dark.
    run("xdotool windowmove " + std::to_string(w) + " 0 0 windowsize " + std::to_string(w) + " 1200 600");
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(windowSize(w).x, 1200);
    XImage* img = XGetImage(x, w, 0, 0, 1200, 600, AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    const eng::CanvasFit fit = eng::CanvasFit::forWindow(1200, 600);
    auto letterbox = [&](int px, int py) {
        const unsigned long v = XGetPixel(img, px, py);
        const int r = int((v >> 16) & 255), g = int((v >> 8) & 255), b = int(v & 255);
        return std::abs(r - 8) <= 3 && std::abs(g - 10) <= 3 && std::abs(b - 14) <= 3;
    };
    int first = -1, last = -1;
    for (int px = 0; px < 1200; ++px)
        if (!letterbox(px, 300)) last = px, first = first < 0 ? px : first;
    XDestroyImage(img);
    EXPECT_NEAR(first, fit.offsetX, 2);
    EXPECT_NEAR(last + 1, fit.offsetX + eng::kCanvasWidth * fit.scale, 2);

    requestClose(w);
    const std::optional<int> status = waitFor(game, 15s);
    ASSERT_TRUE(status) << "still running after the close request";
    game = -1;
    EXPECT_EQ(*status, 0) << slurp(dir / "game.log");
    EXPECT_GT(savedKills(), 0) << "the kills of the run are in the save";
}

// Also without any audio device: the game says so once and plays on.
TEST_F(WindowTest, SigtermQuitsWithStatusZeroAndTheSaveCommitted) {
    const Window w = startGame({"SDL_AUDIODRIVER=nosuchdriver"});
    ASSERT_NE(w, 0u);
    clickAt(w, scene::hud::kStartButton);
    std::this_thread::sleep_for(6s);
    ::kill(game, SIGTERM);
    const std::optional<int> status = waitFor(game, 15s);
    ASSERT_TRUE(status) << "still running after SIGTERM";
    game = -1;
    EXPECT_EQ(*status, 0) << slurp(dir / "game.log");
    EXPECT_GT(savedKills(), 0);
    const std::string said = slurp(dir / "game.log");
    const size_t noSound = said.find("no sound");
    EXPECT_NE(noSound, std::string::npos) << said;
    EXPECT_EQ(said.find("no sound", noSound + 1), std::string::npos) << "said once: " << said;
}

// The start button under the real mouse: lit while the mouse rests on it,
// darker while its button is held down there, and a click once let go.
TEST_F(WindowTest, AMouseHeldOnTheStartButtonShowsItPressed) {
    const Window w = startGame();
    ASSERT_NE(w, 0u);
    const eng::Vec2 size = windowSize(w);
    const eng::Rect r = scene::hud::kStartButton;
    // Left of the caption, inside the round corners.
    const eng::Vec2 p = eng::CanvasFit::forWindow(int(size.x), int(size.y)).toPixel({r.x + 25, r.y + r.h * 0.5f});
    const std::string at = std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
    auto brightness = [&] {
        std::this_thread::sleep_for(400ms);  // a few frames drawn
        XImage* img = XGetImage(x, w, int(p.x), int(p.y), 1, 1, AllPlanes, ZPixmap);
        if (!img) return -1;
        const unsigned long v = XGetPixel(img, 0, 0);
        XDestroyImage(img);
        return int((v >> 16) & 255) + int((v >> 8) & 255) + int(v & 255);
    };
    const std::string win = std::to_string(w);
    run("xdotool mousemove --window " + win + " 5 5");
    const int rest = brightness();
    run("xdotool mousemove --window " + win + " " + at);
    const int hover = brightness();
    run("xdotool mousedown 1");
    const int held = brightness();
    run("xdotool mouseup 1");
    ASSERT_GT(rest, 0);
    EXPECT_GT(hover, rest) << "lit under the mouse";
    EXPECT_LT(held, rest * 85 / 100) << "darker while held";
    std::this_thread::sleep_for(300ms);
    requestClose(w);
    const std::optional<int> status = waitFor(game, 15s);
    ASSERT_TRUE(status);
    game = -1;
    EXPECT_EQ(*status, 0) << slurp(dir / "game.log");
}

// The window's sound through SDL's disk driver, which writes the mix to a
// file as it plays (16-bit samples): a started run is heard; with effects off
// in the sound settings the file is silent; when the window loses the focus
// the sound goes quiet.
namespace {
int loudest(const std::string& pcm, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from * 2; i + 1 < pcm.size() && i < to * 2; i += 2) {
        const int16_t v = static_cast<int16_t>(uint16_t(uint8_t(pcm[i])) | uint16_t(uint8_t(pcm[i + 1])) << 8);
        peak = std::max(peak, std::abs(int(v)));
    }
    return peak;
}
}  // namespace

TEST_F(WindowTest, AStartedRunIsHeardUnlessEffectsAreOff) {
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off ? "effects off" : "effects on");
        const fs::path pcm = dir / (off ? "off.raw" : "on.raw");
        if (off) {
            fs::create_directories(dir / "config" / "idleshooter");
            std::ofstream(dir / "config" / "idleshooter" / "sound.conf") << "effects = off\n";
        }
        const Window w = startGame({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + pcm.string()});
        ASSERT_NE(w, 0u);
        clickAt(w, scene::hud::kStartButton);
        std::this_thread::sleep_for(7s);  // the first enemies come and are shot
        ::kill(game, SIGTERM);
        const std::optional<int> status = waitFor(game, 15s);
        ASSERT_TRUE(status);
        game = -1;
        EXPECT_EQ(*status, 0) << slurp(dir / "game.log");
        EXPECT_EQ(slurp(dir / "game.log").find("no sound"), std::string::npos) << slurp(dir / "game.log");
        const std::string samples = slurp(pcm);
        ASSERT_GT(samples.size(), 22050u) << "the device wrote a second of sound at least";
        if (off)
            EXPECT_EQ(loudest(samples, 0, samples.size() / 2), 0);
        else
            EXPECT_GT(loudest(samples, 0, samples.size() / 2), 2000);
        fs::remove(pcm);
    }
}

TEST_F(WindowTest, TheSoundGoesQuietWhenTheWindowLosesTheFocus) {
    const fs::path pcm = dir / "focus.raw";
    const Window w = startGame({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + pcm.string()});
    ASSERT_NE(w, 0u);
    XSetInputFocus(x, w, RevertToParent, CurrentTime);
    XSync(x, False);
    clickAt(w, scene::hud::kStartButton);
    std::this_thread::sleep_for(6s);  // the first enemies come and are shot
    // Another window takes the focus, as a player's click on it would.
    const Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(x, other);
    XSync(x, False);
    std::this_thread::sleep_for(300ms);
    XSetInputFocus(x, other, RevertToParent, CurrentTime);
    XSync(x, False);
    std::this_thread::sleep_for(3s);
    const std::string samples = slurp(pcm);
    ::kill(game, SIGTERM);
    const std::optional<int> status = waitFor(game, 15s);
    ASSERT_TRUE(status);
    game = -1;
    XDestroyWindow(x, other);
    const size_t n = samples.size() / 2;
    ASSERT_GT(n, size_t{4 * 22050});
    EXPECT_GT(loudest(samples, 0, n - 2 * 22050), 2000) << "heard while it had the focus";
    EXPECT_EQ(loudest(samples, n - 22050, n), 0) << "quiet once it lost it";
}
