// Files from outside the game: only regular ones, never waited on, read up
// to their bound.
#include "platform/core/Files.h"

#include "tests/InChild.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "idle-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(FilesTest, RegularFilesAreReadWhole) {
    const std::string text = std::string("line one\n") + '\0' + "\xff bytes as they are";
    std::ofstream(dir / "a.txt", std::ios::binary) << text;
    std::ofstream(dir / "empty.txt", std::ios::binary);
    fs::create_symlink(dir / "a.txt", dir / "link.txt");  // a link to a regular file is one
    for (const char* name : {"a.txt", "link.txt"}) {
        std::string out = "old", err;
        ASSERT_TRUE(eng::readRegularFile((dir / name).string(), text.size(), out, err)) << name << ": " << err;
        EXPECT_EQ(out, text);
    }
    std::string out = "old", err;
    ASSERT_TRUE(eng::readRegularFile((dir / "empty.txt").string(), 0, out, err)) << err;
    EXPECT_EQ(out, "");
}

// Each refusal comes at once (a child with an alarm, so a wait would show as
// a failure rather than hold the test run), says why, and leaves `out` alone.
TEST_F(FilesTest, AnythingElseIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_directory(dir / "folder");
    std::ofstream(dir / "big.txt", std::ios::binary) << std::string(65537, 'x');
    const struct {
        const char* name;
        size_t max;
        const char* why;
    } cases[] = {
        {"none", 100, "No such file or directory"},
        {"pipe", 100, "it is a named pipe, not a regular file"},
        {"zero", 100, "it is a device, not a regular file"},
        {"folder", 100, "it is a folder, not a regular file"},
        {"big.txt", 65536, "it is larger than 64 KiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool exited = false;
        int signal = 0;
        const std::string said = testing_support::sayInChild(
            [&] {
                std::string out = "untouched", err;
                const bool read = eng::readRegularFile((dir / c.name).string(), c.max, out, err);
                return (read ? "read " : "refused ") + out + ": " + err;
            },
            5, exited, signal);
        ASSERT_TRUE(exited) << "it waited (ended by signal " << signal << ")";
        EXPECT_EQ(said, std::string("refused untouched: ") + c.why);
    }
}

}  // namespace
