/*
 * Reads a whole file into memory under a size limit and turns each refusal into a short readable
 * reason. The open descriptor is checked for type and reported size before reading, and the
 * running total is checked again with each chunk. The caller's string is assigned only once the
 * end of the file is reached.
 */
#include "platform/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace eng {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something";
}

}  // namespace

std::string describeBytes(size_t bytes) {
    // Picks the largest unit that divides exactly, so nothing is rounded: 65536 gives "64 KiB",
    // 1536 stays "1536 bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

bool readRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& err) {
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        err = std::strerror(errno);
        return false;
    }
    struct stat st;
    // Asks the open descriptor, not the path, so the answer concerns the same file that is read
    // below.
    if (::fstat(fd, &st) != 0) {
        // Taken before close, which may set errno itself.
        err = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        err = std::string("it is ") + kindOf(st.st_mode) + ", not a regular file";
        ::close(fd);
        return false;
    }
    const std::string tooLarge = "it is larger than " + describeBytes(maxBytes);
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        err = tooLarge;
        ::close(fd);
        return false;
    }
    // The size may change while it is read: the bound holds whatever comes.
    std::string text;
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // text never grows past maxBytes, so the subtraction cannot wrap: with a limit of 10 and 8
        // held, a chunk of 3 is refused.
        if (static_cast<size_t>(n) > maxBytes - text.size()) {
            err = tooLarge;
            ::close(fd);
            return false;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    out = std::move(text);
    return true;
}

}  // namespace eng
