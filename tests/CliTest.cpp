// The idleshooter executable, run as a separate process: its options, the
// script mode on standard input, the headless run and the screenshot.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "app/Cli.h"

namespace fs = std::filesystem;

namespace {

// The status stays -1 unless the process exited by itself, so a crash or a kill cannot pass for an
// exit code.
struct Result {
    int status = -1;
    std::string out, err;
};

// A file that does not exist reads as an empty string, which lets a caller poll for one that has
// yet to appear. Binary mode keeps the bytes as written.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Gives each test a folder of its own and runs the real binary in it. start() launches a process,
// finish() collects it, and run() and runWithin() join the two; what a process prints goes through
// files in that folder.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable buffer and leaves the real
        // name in `tmpl`.
        std::string tmpl = (fs::temp_directory_path() / "idle-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // TMPDIR points here, so it must exist before a run. The data folder is deliberately not
        // made: tests take its absence as proof that the default save was not touched.
        fs::create_directory(dir / "tmp");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the binary with `args`, `input` on standard input, and an
    // environment of our own: TMPDIR and XDG_DATA_HOME inside the test folder,
    // no display.
    Result run(std::vector<std::string> args, const std::string& input = "", std::vector<std::string> extraEnv = {}) {
        const fs::path in = dir / "stdin";
        // The unnamed stream closes at the end of this statement, so the input is fully on disk
        // before it is opened for reading.
        std::ofstream(in, std::ios::binary) << input;
        int fd = ::open(in.c_str(), O_RDONLY);
        // The empty tag means that successive runs reuse the same output files; finish() copies
        // them into the Result before another run truncates them.
        pid_t pid = start(std::move(args), fd, "", std::move(extraEnv));
        ::close(fd);
        return finish(pid, "");
    }

    // Starts the binary with `args` and standard input from `inFd`, its
    // output into files named after `tag`; finish() waits for it.
    pid_t start(std::vector<std::string> args, int inFd, const std::string& tag, std::vector<std::string> extraEnv = {}) {
        // Two processes alive at once need different tags, or they would write over each other's
        // output.
        const fs::path out = dir / ("stdout" + tag), err = dir / ("stderr" + tag);
        // The environment is built from nothing, with HOME in the test folder too, so a run does
        // not find the settings or saves of whoever runs the tests.
        std::vector<std::string> env = {"TMPDIR=" + (dir / "tmp").string(), "XDG_DATA_HOME=" + (dir / "data").string(),
                                        "HOME=" + dir.string()};
        // Passed on when set: the sanitizers' options and the font configuration matter to the
        // binary under test. The display variables are left out, which the window tests count on.
        for (const char* keep : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "FONTCONFIG_PATH"})
            if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
        env.insert(env.begin(), extraEnv.begin(), extraEnv.end());  // the first of a name counts
        args.insert(args.begin(), IDLE_BINARY);
        // These hold pointers into the strings of `args` and `env`, so neither may change from
        // here to the fork. execve needs both lists to end in a null pointer.
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);

        // The lists are ready before the fork, so the child just makes system calls and allocates
        // nothing. That matters if another thread of the test process held a lock at this moment.
        pid_t pid = ::fork();
        if (pid == 0) {
            int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // dup2 clears close-on-exec on the copy, so standard input survives execve even when
            // inFd is a pipe made with O_CLOEXEC. _exit ends the child without running the test
            // process's exit handlers or flushing its buffered output a second time.
            if (o < 0 || e < 0 || ::dup2(inFd, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(127);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        // The child is still running: each pid from here has to be collected once, by finish() or
        // by the loop in runWithin().
        return pid;
    }

    // run() for a command that must end by itself within `seconds`: one
    // still running then is killed, with status -1.
    Result runWithin(double seconds, std::vector<std::string> args) {
        const fs::path in = dir / "stdin";
        std::ofstream(in, std::ios::binary) << "";
        int fd = ::open(in.c_str(), O_RDONLY);
        pid_t pid = start(std::move(args), fd, "");
        ::close(fd);
        // A poll every 10 ms makes 100 a second, so 10 seconds are 1,000 polls.
        for (int waited = 0; waited < seconds * 100; ++waited) {
            int ws = 0;
            // With WNOHANG the call gives 0 while the child runs. Once it gives the pid, the child
            // is collected and must not be waited for again.
            if (::waitpid(pid, &ws, WNOHANG) == pid) {
                // The -1 makes finish() skip the wait and just read the output; the status is then
                // filled in from `ws`.
                Result r = finish(-1, "");
                r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
                return r;
            }
            ::usleep(10'000);
        }
        ::kill(pid, SIGKILL);
        // The child was killed by a signal and did not exit, so finish() leaves the status at -1.
        return finish(pid, "");
    }

    // The status is -1 unless the process exited; `signal` gets the signal
    // that ended it, if one did.
    Result finish(pid_t pid, const std::string& tag, int* signal = nullptr) {
        Result r;
        int ws = 0;
        // The test for a positive pid matters: waitpid with -1 would collect any child of the test
        // process.
        if (pid > 0 && ::waitpid(pid, &ws, 0) == pid) {
            if (WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
            // Set to 0 when the process exited by itself, so a caller can tell that from an end by
            // signal.
            if (signal) *signal = WIFSIGNALED(ws) ? WTERMSIG(ws) : 0;
        }
        // Read after the wait, when the process can write no more, so the output is complete.
        r.out = slurp(dir / ("stdout" + tag));
        r.err = slurp(dir / ("stderr" + tag));
        return r;
    }

    fs::path dir;
};

// PNG stores its numbers with the highest byte first: 00 00 02 1C gives 2 * 256 + 28 = 540.
// Without the cast, a byte from 0x80 up could be sign-extended and spoil the bytes above it; at()
// throws if the string is too short.
uint32_t bigEndian32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s.at(at + i));
    return v;
}

// Checks the PNG signature and the IHDR chunk's width and height.
void expectPng(const fs::path& p, uint32_t w, uint32_t h) {
    std::string png = slurp(p);
    // The 8-byte signature, the chunk's 4-byte length and 4-byte type, then width and height of 4
    // bytes each make 24. It is an ASSERT because the reads below need those bytes.
    ASSERT_GE(png.size(), 24u) << p;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Bytes 8 to 11 hold the chunk's length, so its type begins at 12.
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(bigEndian32(png, 16), w);
    EXPECT_EQ(bigEndian32(png, 20), h);
}

}  // namespace

TEST_F(CliTest, HelpPrintsUsage) {
    Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* part : {"--headless", "--screenshot PATH", "script FILE", "--save PATH", "--seed N", "--font PATH"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
    // Help that was asked for belongs on standard output and counts as success.
    EXPECT_EQ(r.err, "");
}

TEST_F(CliTest, BadArgumentsExitTwoWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Unknown and repeated options, missing or malformed values, and options that do not fit the
    // mode. 4294967295 is the largest 32-bit seed, so 4294967296 is the first one refused.
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--seed", "12x"}, "--seed must be a whole number from 0 to 4294967295, not '12x'"},
        {{"--seed", "4294967296"}, "--seed must be a whole number"},
        {{"--headless", "--seconds", "-1"}, "--seconds must be a number from 0"},
        {{"--headless", "--seconds"}, "--seconds needs a value (S)"},
        {{"--headless", "--screenshot", "a.png"}, "--screenshot cannot be combined with --headless"},
        {{"--screenshot", "a.png", "--size", "540"}, "--size must be WxH"},
        {{"--seconds", "5"}, "--seconds does not apply to the window"},
        {{"--headless", "--font", "x.ttf"}, "--font does not apply to --headless"},
        {{"--save", "a", "--save", "b", "--headless"}, "--save is given twice"},
        {{"script"}, "script needs a FILE"},
        {{"save"}, "save needs export FILE or import FILE"},
        {{"save", "export"}, "save export needs a FILE"},
        {{"save", "import", "code.txt", "--seconds", "3"}, "--seconds does not apply to save import"},
        {{"--headless", "--net", "sometimes"}, "--net must be ok, offline or http-error, not 'sometimes'"},
        {{"--net", "ok"}, "--net does not apply to the window"},
        {{"--headless", "--probe-url", "https://example.com/"}, "--probe-url does not apply to --headless"},
        {{"--probe-url", "file:///etc/hostname"}, "--probe-url must be an http:// or https:// address"},
        {{"--screenshot", "a.png", "--dev-ads"}, "--dev-ads does not apply to --screenshot"},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        // Some of the messages listed are just the beginning of what is printed, so they are
        // searched for, not compared whole.
        EXPECT_NE(r.err.find(std::string("idleshooter: ") + c.message), std::string::npos) << r.err;
        // Refused arguments leave standard output empty, so a caller reading it cannot take an
        // error for a result.
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CliTest, NetworkOptionsReachTheirModes) {
    // Parsed inside the test process, so no probe is sent. The same `opt` goes through both calls,
    // and the last check shows that the second parse does not keep the first one's --net.
    app::CliOptions opt;
    std::string error;
    ASSERT_TRUE(app::parseCli({"--headless", "--net", "http-error"}, opt, error)) << error;
    EXPECT_EQ(opt.net, net::Outcome::ProtocolError);
    ASSERT_TRUE(app::parseCli({"--probe-url=http://127.0.0.1:9/"}, opt, error)) << error;
    EXPECT_EQ(opt.probeUrl, "http://127.0.0.1:9/");
    EXPECT_FALSE(opt.net.has_value());
}

TEST_F(CliTest, ScriptFromStandardInput) {
    // An expect that holds prints nothing, so the one line of output comes from the plain get.
    Result ok = run({"script", "-"}, "set-int a 3\nget a\nexpect get a = int 3\n");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "int 3\n");
    EXPECT_EQ(ok.err, "");

    Result failed = run({"script", "-"}, "# nothing saved yet\nexpect get a = int 3\n");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "line 2: expected int 3, got absent\n");

    Result bad = run({"script", "-"}, "get a\nfly away\n");
    EXPECT_EQ(bad.status, 2);
    // The first line has already run and printed when the second is refused: a script takes effect
    // line by line.
    EXPECT_EQ(bad.out, "absent\n");
    EXPECT_EQ(bad.err, "line 2: unknown command fly\n");

    // Each run had a fresh save of its own, and nothing of it is left behind.
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    EXPECT_FALSE(fs::exists(dir / "data"));  // the default save was never touched
}

TEST_F(CliTest, SameSeedAndScriptGiveTheSameGame) {
    // The seed is set before load, so everything the game draws while loading and playing follows
    // from it.
    const std::string script =
        "seed 5\nload\nexpect shown KaiShiBUT = 1\npress KaiShiBUT\nexpect shown KaiShiBUT = 0\n"
        "seconds 20\nget jin\nget shadishu\nget lvbaoshi\ntoasts\nlog\n";
    Result a = run({"script", "-"}, script);
    ASSERT_EQ(a.status, 0) << a.err;
    // Three gets, the toasts and the log print one line each here; this also shows that the
    // comparison below is not between two empty outputs.
    EXPECT_EQ(std::count(a.out.begin(), a.out.end(), '\n'), 5) << a.out;
    Result b = run({"script", "-"}, script);
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
}

TEST_F(CliTest, ScriptSaveSurvivesBetweenRuns) {
    // The folder "s" does not exist, so the first run has to create it along with the save.
    const std::string save = (dir / "s" / "save.db").string();
    EXPECT_EQ(run({"script", "-", "--save", save}, "set-float speed 2.5\n").status, 0);
    // A new process without the first one's memory: the value and its type can come from the file
    // alone.
    Result r = run({"script", "-", "--save", save}, "get speed\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "float 2.5\n");
}

// The scripted advertising network: an ending with no video on screen is a
// script error, one a showing takes is not.
TEST_F(CliTest, AnAdvertEndingNeedsAVideoShowing) {
    Result none = run({"script", "-"}, "load\nad reward\n");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "line 2: ad: no video is showing\n");

    Result shown = run({"script", "-"}, "ads manual\nload\nseconds 1\ncall ZidanButton.Shipinpanduan2\n"
                                        "call ZidanButton.PlayRewardVideoAd\nframes 1\nad reward\nframes 3\n"
                                        "expect text shuangbeixianshi = 599秒\n");
    // Status 0 covers two things: the reward was accepted while a video was showing, and the label
    // afterwards read as expected, since a failed expect would give 1.
    EXPECT_EQ(shown.status, 0) << shown.err;
}

TEST_F(CliTest, ScriptFileErrors) {
    Result missing = run({"script", (dir / "none.script").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot open the script"), std::string::npos) << missing.err;

    const fs::path file = dir / "load.script";
    std::ofstream(file) << "load\nquit\nget x\n";
    Result afterQuit = run({"script", file.string()});
    EXPECT_EQ(afterQuit.status, 2);
    // A command after quit is an error, not a line passed over in silence, so a script cannot seem
    // to have checked more than it did.
    EXPECT_EQ(afterQuit.err, "line 3: nothing may follow quit (get)\n");
}

TEST_F(CliTest, UnusableSaveExitsTwo) {
    // A folder where the file should be can neither be opened nor created as a database.
    fs::create_directories(dir / "save-is-a-folder");
    Result r = run({"script", "-", "--save", (dir / "save-is-a-folder").string()}, "get a\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot use the save file"), std::string::npos) << r.err;
    // The get did not run: had a store been there to ask, it would have printed a line.
    EXPECT_EQ(r.out, "");
}

TEST_F(CliTest, HeadlessRunPrintsASummaryAndSaves) {
    const std::string save = (dir / "h.db").string();
    // 5 seconds in steps of 1/60 s are the 300 frames of the summary.
    Result r = run({"--headless", "--seconds", "5", "--save", save, "--seed", "7"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line : {"simulated seconds: 5\n", "frames: 300 of 1/60 s\n", "coins (jin): ",
                             "kills (shadishu): ", "gems (lvbaoshi): ", "enemy level (direndengji): ",
                             "player level (playdengji): "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
    EXPECT_NE(r.out.find("save: " + save + "\n"), std::string::npos) << r.out;
    // A progress bar redraws its line with carriage returns, and finding none shows that it was
    // not drawn.
    EXPECT_EQ(r.err.find('\r'), std::string::npos) << "no progress bar when standard error is a file";
    EXPECT_TRUE(fs::exists(save));
}

// The headless player leaves the game alone: it starts, is overrun, restarts
// from the death panel and plays on; a save holding a dead craft is restarted too.
TEST_F(CliTest, HeadlessPlayerRestartsAfterEachDeathAndSaysSo) {
    const std::string save = (dir / "idle.db").string();
    Result r = run({"--headless", "--seconds", "60", "--save", save, "--seed", "7"});
    ASSERT_EQ(r.status, 0) << r.err;
    // These figures belong to seed 7 and 60 seconds. A change in the game's balance, or in the
    // order of its random draws, can move them without the restart being at fault.
    for (const char* line : {"deaths: 2 (first at 20.3 s)\n", "enemy level reached: 2\n",
                             "player level reached: 2\n", "ended: alive\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;

    const std::string dead = (dir / "dead.db").string();
    // Prepares a save whose craft is already dead. The headless run must count that as a death
    // within its first moments and still end alive.
    ASSERT_EQ(run({"script", "-", "--save", dead}, "set-int playhp -1\n").status, 0);
    Result d = run({"--headless", "--seconds", "5", "--save", dead});
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_NE(d.out.find("deaths: 1 (first at 0.1 s)\n"), std::string::npos) << d.out;
    EXPECT_NE(d.out.find("ended: alive\n"), std::string::npos) << d.out;
}

// Back after time away, the idle player collects what the offline window
// offers (the small reward without a network), says so, and plays on.
TEST_F(CliTest, HeadlessPlayerCollectsTheOfflineRewardAndPlaysOn) {
    // With a network, 100 s pay 200 coins, two a second. Without one, whether offline or answered
    // with an HTTP error, the small reward of 10 coins is paid.
    const struct {
        const char* net;
        const char* collected;
    } cases[] = {
        {"ok", "offline reward collected: 100 s away, 200 coins, 1 kills, 2 gems\n"},
        {"offline", "offline reward collected: 100 s away, no network: the small reward, 10 coins, 0 kills, 0 gems\n"},
        {"http-error", "offline reward collected: 100 s away, no network: the small reward, 10 coins, 0 kills, 0 gems\n"},
    };
    // The saved stamp counts seconds from this moment, not from 1970, so it has to be taken off
    // the wall clock's time.
    constexpr int64_t kStampEpoch = 1680000000;  // LiXian::kEpoch
    for (const auto& c : cases) {
        SCOPED_TRACE(c.net);
        const std::string save = (dir / (std::string(c.net) + ".db")).string();
        // Last seen 100 s before now, as if the player had played then.
        const int64_t stamp = static_cast<int64_t>(std::time(nullptr)) - kStampEpoch - 100;
        // The script writes the stamp as the plain integer the game reads at its next start.
        ASSERT_EQ(run({"script", "-", "--save", save}, "set-int tuichutime " + std::to_string(stamp) + "\n").status, 0);
        Result r = run({"--headless", "--seconds", "30", "--save", save, "--seed", "7", "--net", c.net});
        ASSERT_EQ(r.status, 0) << r.err;
        // The stamp is taken from the wall clock before the run: a second may
        // tick over in between (the rewards of 101 s are the same but the coins).
        std::string late = c.collected;
        // Builds the line for a run that began one second later: 101 s away and, at two a second,
        // 202 coins. The small reward's lines hold no "200 coins", so just their seconds change.
        if (size_t at = late.find("100 s away"); at != std::string::npos) late.replace(at, 3, "101");
        if (size_t at = late.find("200 coins"); at != std::string::npos) late.replace(at, 3, "202");
        // Either line will do, the exact one or the one a second later.
        EXPECT_TRUE(r.out.find(c.collected) != std::string::npos || r.out.find(late) != std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("kills (shadishu): 0\n"), std::string::npos) << "it played on: " << r.out;
        // A count of zero and a key that was not saved would both mean that no enemy was killed
        // after collecting, so both are ruled out.
        EXPECT_EQ(r.out.find("kills (shadishu): (not saved)\n"), std::string::npos) << "it played on: " << r.out;
        // Paid once: the next run has nothing to collect.
        Result again = run({"--headless", "--seconds", "1", "--save", save, "--net", c.net});
        ASSERT_EQ(again.status, 0) << again.err;
        // The 30 s run must have left nothing over from the same absence, whichever network it ran
        // with.
        EXPECT_NE(again.out.find("offline reward: none\n"), std::string::npos) << again.out;
    }
}

TEST_F(CliTest, ScreenshotWritesAPngOfTheRequestedSize) {
    const fs::path def = dir / "shot.png", small = dir / "small.png";
    Result r = run({"--screenshot", def.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // 540 by 960 is the size when --size is not given.
    expectPng(def, 540, 960);
    Result s = run({"--screenshot", small.string(), "--seconds", "0.5", "--size", "108x192"});
    ASSERT_EQ(s.status, 0) << s.err;
    expectPng(small, 108, 192);
}

TEST_F(CliTest, WindowWithoutADisplaySaysSo) {
    Result r = run({});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--screenshot"), std::string::npos) << r.err;
    // A single line names the trouble and both ways to run without a display.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(CliTest, DamagedSaveIsToldOnTheFirstGameScreenOnce) {
    const fs::path save = dir / "save.db";
    // Plain text instead of SQLite's file header, so the library refuses it as a database.
    std::ofstream(save, std::ios::binary) << "this is not a database, it is a shopping list";
    // The notice is expected as a toast right after the first load. The five seconds let it go,
    // and the second load in the same run must not bring it back.
    Result r = run({"script", "-", "--save", save.string()},
                   "load\nexpect toasts = 存档已损坏，已重新开始\nseconds 5\nload\nframes 1\nexpect toasts = (none)\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("存档已损坏，已重新开始"), std::string::npos) << r.err;
    // The damaged file must be kept under another name. What follows "save.db.corrupt" is left
    // open here, so just the beginning of the name is compared; rfind with position 0 tests for a
    // prefix.
    bool keptAside = false;
    for (const auto& f : fs::directory_iterator(dir))
        keptAside |= f.path().filename().string().rfind("save.db.corrupt", 0) == 0;
    EXPECT_TRUE(keptAside);
}

TEST_F(CliTest, VersionSaysWhichBuild) {
    Result r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 finds the text at the very start or not at all.
    EXPECT_EQ(r.out.rfind("idleshooter ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("save codes version 1"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(CliTest, SaveExportAndImportCarryEveryKey) {
    const std::string a = (dir / "a.db").string(), b = (dir / "b.db").string(), code = (dir / "code.txt").string();
    // time6 is written as a float and then as an int; the later type and value are what the import
    // must bring back.
    ASSERT_EQ(run({"script", "-", "--save", a}, "set-int jin 4321\nset-float time6 -0\nset-int time6 5\n").status, 0);
    // A key that the other save lacks, to show that an import replaces the whole save and does not
    // merge into it.
    ASSERT_EQ(run({"script", "-", "--save", b}, "set-int old 1\n").status, 0);

    Result ex = run({"save", "export", code, "--save", a});
    ASSERT_EQ(ex.status, 0) << ex.err;
    EXPECT_EQ(ex.out, "idleshooter: exported 3 keys of " + a + " to " + code + "\n");
    Result im = run({"save", "import", code, "--save", b});
    ASSERT_EQ(im.status, 0) << im.err;
    EXPECT_EQ(im.out, "idleshooter: imported 3 keys from " + code + " into " + b + "; the previous save is in " + b +
                          ".previous.txt\n");
    Result got = run({"script", "-", "--save", b}, "get jin\nget time6\nexpect get old = absent\n");
    EXPECT_EQ(got.status, 0) << got.err;
    // The type travels with the value: an int comes back as an int.
    EXPECT_EQ(got.out, "int 4321\nint 5\n");
    // The save before the import comes back from its backup.
    ASSERT_EQ(run({"save", "import", b + ".previous.txt", "--save", b}).status, 0);
    Result back = run({"script", "-", "--save", b}, "get jin\nget old\n");
    // The restore replaces everything as well, so the imported jin is gone and the old key is
    // back.
    EXPECT_EQ(back.out, "absent\nint 1\n");
}

// A sound code with values the game never gives: each is put right and named.
TEST_F(CliTest, SaveImportCorrectsValuesOutOfTheGamesRange) {
    const std::string a = (dir / "a.db").string(), b = (dir / "b.db").string(), code = (dir / "code.txt").string();
    // Three values outside the ranges the game allows, and one ordinary value that must pass
    // through unchanged.
    ASSERT_EQ(run({"script", "-", "--save", a},
                  "set-int wuqi 0\nset-float shanghai -5\nset-float fashejiange 3.4e38\nset-int jin 7\n")
                  .status,
              0);
    ASSERT_EQ(run({"save", "export", code, "--save", a}).status, 0);
    Result im = run({"save", "import", code, "--save", b});
    ASSERT_EQ(im.status, 0) << im.err;
    // The leading newline shows that the corrections stand on a line of their own after the
    // import's message. The names come in the order the game lists them, not in the order they
    // were set.
    EXPECT_NE(im.out.find("\nidleshooter: corrected values out of the game's range: wuqi fashejiange shanghai\n"),
              std::string::npos)
        << im.out;
    Result got = run({"script", "-", "--save", b}, "get wuqi\nget shanghai\nget fashejiange\nget jin\n");
    // Each bad value is replaced by one in range: 0 becomes 1, -5 becomes 2 and 3.4e38 becomes
    // 0.5, while jin keeps its 7.
    EXPECT_EQ(got.out, "int 1\nfloat 2\nfloat 0.5\nint 7\n");
}

TEST_F(CliTest, SaveCommandsThatCannotBeDoneExitOne) {
    const std::string save = (dir / "s.db").string(), code = (dir / "code.txt").string();
    ASSERT_EQ(run({"script", "-", "--save", save}, "set-int jin 7\n").status, 0);
    struct Case {
        std::vector<std::string> args;
        std::string file;  // written to code.txt first; "-" leaves none
        std::string message;
    } cases[] = {
        {{"save", "export", code, "--save", (dir / "none.db").string()}, "-",
         "idleshooter: there is no save at " + (dir / "none.db").string() + " to export\n"},
        {{"save", "export", (dir / "no" / "such" / "dir.txt").string(), "--save", save}, "-",
         "idleshooter: cannot write " + (dir / "no" / "such" / "dir.txt").string() + ": No such file or directory\n"},
        {{"save", "import", code, "--save", save}, "-",
         "idleshooter: cannot read " + code + ": No such file or directory\n"},
        {{"save", "import", code, "--save", save}, "jin=99\n",
         "idleshooter: cannot import " + code + ": this is not a save code of this game: it does not start with "
         "IDLESAVE; the save " + save + " is unchanged\n"},
        {{"save", "import", code, "--save", save}, "IDLESAVE1.AAAAAA.00000000\n",
         "idleshooter: cannot import " + code + ": the code is damaged (cut short or changed): the checksum does "
         "not match; the save " + save + " is unchanged\n"},
    };
    for (const Case& c : cases) {
        // Clears away the file of the case before, so that a case marked "-" really finds none;
        // removing a file that is not there is no error.
        fs::remove(code);
        if (c.file != "-") std::ofstream(code) << c.file;
        Result r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        // Compared whole, so a second message or a changed reason fails too.
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
    // After all the refusals the save still holds its value. No backup was made either, so an
    // import is checked before it touches anything.
    EXPECT_EQ(run({"script", "-", "--save", save}, "get jin\n").out, "int 7\n");
    EXPECT_FALSE(fs::exists(save + ".previous.txt"));
}

TEST_F(CliTest, HeadlessWithoutASavePlaysATemporaryOne) {
    Result r = run({"--headless", "--seconds", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("save: a fresh temporary one, gone after the run (--save PATH keeps it)\n"), std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(dir / "data")) << "the player's own save was never touched";
    // The temporary save was made under TMPDIR and is removed by the time the process ends.
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

TEST_F(CliTest, ScreenshotAfterSecondsHasPlayedFromTheStartButton) {
    const std::string played = (dir / "played.db").string(), waiting = (dir / "waiting.db").string();
    // With --seconds the run presses the start button and plays before the picture is taken; the
    // run below takes its picture of the waiting game.
    ASSERT_EQ(run({"--screenshot", (dir / "a.png").string(), "--seconds", "10", "--save", played}).status, 0);
    ASSERT_EQ(run({"--screenshot", (dir / "b.png").string(), "--save", waiting}).status, 0);
    Result p = run({"script", "-", "--save", played}, "get shadishu\nload\nframes 2\nshown KaiShiBUT\n");
    EXPECT_NE(p.out.rfind("int ", 0), std::string::npos) << p.out;
    // The first get's line opens the output, and "int 0" with its newline is six characters. With
    // the newline included, "int 10" is not mistaken for zero.
    EXPECT_NE(p.out.substr(0, 6), "int 0\n") << "kills were made and saved: " << p.out;
    // Without --seconds the game was not started, so no kill count was saved.
    EXPECT_EQ(run({"script", "-", "--save", waiting}, "get shadishu\n").out, "absent\n");
}

TEST_F(CliTest, ErrorsAreSaidOnceAndOursComeFirst) {
    const std::string png = (dir / "no" / "shot.png").string();
    Result shot = run({"--screenshot", png});
    EXPECT_EQ(shot.status, 2);
    // The whole of standard error is this one line, so the cause is reported once and without a
    // library's message beside it.
    EXPECT_EQ(shot.err, "idleshooter: cannot write " + png + ": No such file or directory\n");

    Result font = run({"--screenshot", (dir / "a.png").string(), "--font", (dir / "none.ttf").string()});
    EXPECT_EQ(font.status, 2);
    EXPECT_EQ(std::count(font.err.begin(), font.err.end(), '\n'), 1) << font.err;
    const std::string fontName = (dir / "none.ttf").string();
    // First and last position are the same when the name does not occur twice.
    EXPECT_EQ(font.err.find(fontName), font.err.rfind(fontName)) << "the font is named once: " << font.err;

    // A display variable with no server behind it: our line alone.
    Result window = run({}, "", {"DISPLAY=:97", "WAYLAND_DISPLAY=wayland-97", "XDG_RUNTIME_DIR=" + dir.string()});
    EXPECT_EQ(window.status, 1);
    // Our line has to come first, and the count below leaves no room for a display library's own
    // complaint.
    EXPECT_EQ(window.err.rfind("idleshooter: no display", 0), 0u) << window.err;
    EXPECT_EQ(std::count(window.err.begin(), window.err.end(), '\n'), 1) << window.err;
}

TEST_F(CliTest, SubcommandsTakeTheWholeLinesOptionsAndHaveTheirOwnHelp) {
    app::CliOptions opt;
    std::string error;
    // A value may follow after "=" or as the next argument, and options may come after the
    // subcommand.
    ASSERT_TRUE(app::parseCli({"script", "-", "--save=s.db", "--seed", "7"}, opt, error)) << error;
    EXPECT_EQ(opt.mode, app::CliOptions::Mode::Script);
    EXPECT_EQ(opt.scriptFile, "-");
    EXPECT_EQ(opt.savePath, "s.db");
    EXPECT_EQ(opt.seed, 7u);
    // Options may also come before the subcommand. The same `opt` is used again, so the mode and
    // the file checked here come from this call.
    ASSERT_TRUE(app::parseCli({"--save", "s.db", "save", "import", "code.txt"}, opt, error)) << error;
    EXPECT_EQ(opt.mode, app::CliOptions::Mode::SaveImport);
    EXPECT_EQ(opt.codeFile, "code.txt");
    EXPECT_EQ(opt.savePath, "s.db");
    EXPECT_FALSE(app::parseCli({"save", "export", "a.txt", "b.txt"}, opt, error));
    EXPECT_EQ(error, "unexpected argument 'b.txt'");
    // A switch without a value refuses one instead of ignoring it, so "--headless=no" cannot turn
    // it on by surprise.
    EXPECT_FALSE(app::parseCli({"--headless=yes"}, opt, error));
    EXPECT_EQ(error, "--headless takes no value");

    Result help = run({"save", "import", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: idleshooter save import"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("replace the save with the save code in FILE"), std::string::npos) << help.out;
}

// A save another program holds for writing the whole run: the run says the
// game is not saved, with the store's reason, and exits non-zero.
TEST_F(CliTest, ASaveThatCannotBeWrittenIsSaidAndExitsTwo) {
    // Each list is a copy, because the save path is added to it below.
    for (std::vector<std::string> args : {std::vector<std::string>{"--headless", "--seconds", "2"},
                                          {"--screenshot", (dir / "shot.png").string(), "--seconds", "1"},
                                          {"script", "-"}}) {
        // A save with nothing of the game in it yet: the run has it all to write.
        const std::string save = (dir / (args[0].substr(args[0].find_first_not_of('-')) + ".db")).string();
        ASSERT_EQ(run({"script", "-", "--save", save}, "frames 1\n").status, 0);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(save.c_str(), &other), SQLITE_OK);
        // IMMEDIATE takes SQLite's write lock now; a plain BEGIN would wait for the first write
        // and leave the save free. The lock is held until the ROLLBACK below.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        args.insert(args.end(), {"--save", save});
        Result r = run(args, "set-int jin 5\nframes 2\n");
        // The game itself could run to its end; the status still tells that nothing of it was
        // kept.
        EXPECT_EQ(r.status, 2) << args[0] << "\n" << r.err;
        EXPECT_NE(r.err.find("idleshooter: the game is not saved: " + save + " cannot be written (database is locked"),
                  std::string::npos)
            << r.err;
        const std::string said = "error: store: cannot save to " + save;
        EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
        // The store tries to save more than once in a run, but the reason is not repeated for each
        // attempt.
        EXPECT_EQ(r.err.find(said), r.err.rfind(said)) << "said once: " << r.err;
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // With the lock gone the same save takes a write again, so the failure came from the lock
        // and left the file usable.
        EXPECT_EQ(run({"script", "-", "--save", save}, "set-int jin 5\n").status, 0);
    }
}

// A second game on a save in use stops at once, naming the file; the first
// goes on and saves as before.
TEST_F(CliTest, ASecondGameOnASaveInUseExitsAtOnce) {
    const std::string save = (dir / "shared.db").string();
    int fds[2];
    // A pipe keeps the first game waiting for its next line for as long as the write end is open.
    // O_CLOEXEC keeps that end out of the started processes; a child holding it would not see the
    // end of its own input.
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    // It gets its own tag because the second run writes to the untagged files while this one is
    // alive.
    pid_t first = start({"script", "-", "--save", save}, fds[0], "-first");
    ::close(fds[0]);
    // The first holds the save once its lock file has its process id.
    for (int i = 0; i < 500 && slurp(save + ".lock") != std::to_string(first) + "\n"; ++i) ::usleep(10'000);

    Result second = run({"--headless", "--seconds", "1", "--save", save});
    // The second game gives up with an error instead of waiting for the save to become free.
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.err.find("the save file " + save + " is in use by another game (process " +
                              std::to_string(first) + ")"),
              std::string::npos)
        << second.err;
    EXPECT_EQ(second.out, "");

    const std::string rest = "set-int jin 77\nframes 1\nget jin\n";
    // The first game gets its commands after the second has failed, so its answers show that it
    // still holds a working save. Closing the write end then ends its script.
    ASSERT_EQ(::write(fds[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    ::close(fds[1]);
    Result r = finish(first, "-first");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "int 77\n");
    // Read by a new process once the first has let go of the save: the value is in the file.
    EXPECT_EQ(run({"script", "-", "--save", save}, "get jin\n").out, "int 77\n");
}

// Stopped by a signal (^C, kill, the terminal closed, ^\\), a run on a
// temporary save leaves no folder behind: a script waiting for its next line
// and a headless run playing.
TEST_F(CliTest, StoppedRunsLeaveNoTemporarySave) {
    // SIGQUIT would leave a core file beside the test.
    const rlimit noCore{0, 0};
    // The limit passes to children through fork and execve, so setting it once in the test process
    // covers the eight runs below.
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &noCore), 0);
    for (bool headless : {false, true}) {
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
            SCOPED_TRACE(std::string(headless ? "headless" : "script") + ", signal " + std::to_string(sig));
            int fds[2];
            ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
            // A million seconds are far more than the run gets through before the signal. The
            // script is held up by its open pipe instead.
            const std::vector<std::string> args =
                headless ? std::vector<std::string>{"--headless", "--seconds", "1000000"}
                         : std::vector<std::string>{"script", "-"};
            pid_t pid = start(args, fds[0], "-stopped");
            ::close(fds[0]);
            const std::string cmd = "set-int a 1\nframes 1\n";
            // The write end stays open, so after these two lines the script waits for a third and
            // does not end by itself.
            if (!headless) ASSERT_EQ(::write(fds[1], cmd.data(), cmd.size()), static_cast<ssize_t>(cmd.size()));
            bool made = false;
            for (int i = 0; i < 500 && !made; ++i) {
                // SQLite's write-ahead file shows that the temporary save is open and in use. A
                // signal sent earlier might come before there is anything to clean up, and the
                // test would prove nothing.
                for (const auto& f : fs::directory_iterator(dir / "tmp"))
                    made |= fs::exists(f.path() / "save.db-wal");
                if (!made) ::usleep(10'000);
            }
            // Without a save made within about five seconds, the checks below would have no
            // meaning.
            ASSERT_TRUE(made);
            ::kill(pid, sig);
            int got = 0;
            finish(pid, "-stopped", &got);
            ::close(fds[1]);
            // The process has to end by the signal itself, not by an exit code, so that a shell or
            // a parent sees what stopped it; the folder must be gone even so.
            EXPECT_EQ(got, sig);
            EXPECT_TRUE(fs::is_empty(dir / "tmp"));
        }
    }
}

TEST_F(CliTest, HostileScriptsAreRefusedAtTheirLine) {
    const fs::path nulFile = dir / "nul.script";
    // The length is given because a plain literal would end at the NUL: 7 characters, the NUL,
    // "zz" and the newline make 11.
    std::ofstream(nulFile, std::ios::binary) << std::string("get jin\0zz\n", 11);
    Result file = run({"script", nulFile.string()});
    EXPECT_EQ(file.status, 2);
    EXPECT_EQ(file.err, "line 1: the line holds a NUL byte\n");
    // The same bytes through standard input, so both ways of reading a script refuse the line
    // instead of running the part before the NUL.
    Result nul = run({"script", "-"}, std::string("get jin\0zz\n", 11));
    EXPECT_EQ(nul.status, 2);
    EXPECT_EQ(nul.err, "line 1: the line holds a NUL byte\n");
}

// A script or a save code that is not a regular file (a named pipe nobody
// writes to, a device, a folder) or is far too large is refused at once,
// before any save is touched.
TEST_F(CliTest, FilesThatAreNotRegularOrTooLargeAreRefusedAtOnce) {
    const fs::path pipe = dir / "c.code";
    // Opening a named pipe for reading normally waits for a writer, and none comes here. A run
    // that does not look at the kind of file first would hang.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path big = dir / "big.script";
    // One byte over the 4 MiB limit: 4,194,304 + 1. The content is a single comment, so its size
    // is the reason to refuse it.
    std::ofstream(big, std::ios::binary) << std::string((4u << 20) + 1, '#');
    const std::string save = (dir / "s.db").string();
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"save", "import", pipe.string(), "--save", save}, 1,
         "idleshooter: cannot read " + pipe.string() + ": it is a named pipe, not a regular file\n"},
        {{"save", "import", "/dev/zero", "--save", save}, 1,
         "idleshooter: cannot read /dev/zero: it is a device, not a regular file\n"},
        {{"save", "import", dir.string(), "--save", save}, 1,
         "idleshooter: cannot read " + dir.string() + ": it is a folder, not a regular file\n"},
        {{"script", pipe.string(), "--save", save}, 2,
         "idleshooter: cannot open the script " + pipe.string() + ": it is a named pipe, not a regular file\n"},
        {{"script", "/dev/zero", "--save", save}, 2,
         "idleshooter: cannot open the script /dev/zero: it is a device, not a regular file\n"},
        {{"script", big.string(), "--save", save}, 2,
         "idleshooter: cannot open the script " + big.string() + ": it is larger than 4 MiB\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        // A run that hangs is killed after about ten seconds and gives -1, which matches no case,
        // so it fails the test instead of stopping it.
        Result r = runWithin(10, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // Each case names this save, yet it was not created: the input file is checked before the save
    // is opened.
    EXPECT_FALSE(fs::exists(save));
}
