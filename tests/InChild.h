// Runs a piece of a test in a child process with an alarm, so that a call
// that blocks (a named pipe opened for reading, say) ends that child instead
// of holding up the test run, and hands back what the child said.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace testing_support {

// What `body` returned in the child, which `seconds` of alarm end; sets
// `exited` to whether the child ran to its end (not ended by a signal) and
// `signal` to the signal that ended it otherwise.
inline std::string sayInChild(const std::function<std::string()>& body, unsigned seconds, bool& exited,
                              int& signal) {
    exited = false;
    signal = 0;
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return {};
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(seconds);
        const std::string said = body();
        (void)!::write(fds[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string said;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        ADD_FAILURE() << "waitpid failed";
        return said;
    }
    exited = WIFEXITED(status);
    if (WIFSIGNALED(status)) signal = WTERMSIG(status);
    return said;
}

}  // namespace testing_support
