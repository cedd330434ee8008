/*
 * Runs the user's command interpreter as a child process and reports how it ended. runinterpreter
 * forks, resets signals in the child and execs the path from interpreterpath, learning through a
 * close-on-exec pipe whether exec failed. shellsession wraps it between console suspend and
 * resume.
 */
#include "platform/process.h"

#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// Null both when unset and when set to "", so the caller falls through to the next choice.
const char* setvalue(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

} // namespace

std::string interpreterpath() {
    if (const char* v = setvalue("COMSPEC")) return v;
    if (const char* v = setvalue("SHELL")) return v;
    return "/bin/sh";
}

int runinterpreter() {
    std::string path = interpreterpath();
    // A pipe closed by a successful exec tells the parent whether the child started.
    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0) return -1;
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(started[0]);
        ::close(started[1]);
        return -1;
    }
    if (pid == 0) {
        ::close(started[0]);
        // The interpreter gets Ctrl-C and the other signals as any program would.
        for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGPIPE, SIGWINCH})
            ::signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        char* argv[] = {path.data(), nullptr};
        ::execv(path.c_str(), argv);
        // Reached only when execv failed; the errno written here makes the parent's read return
        // data.
        int err = errno;
        (void)!::write(started[1], &err, sizeof err);
        ::_exit(127);
    }
    ::close(started[1]);
    int err = 0;
    ssize_t n;
    do {
        n = ::read(started[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(started[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // Data on the pipe means exec failed, even though the child was reaped with exit 127.
    if (n > 0) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child killed by a signal gives 128 plus its number, as shells report it; SIGKILL (9) gives
    // 137.
    return 128 + WTERMSIG(status);
}

int shellsession(const char* banner) {
    console().suspend();
    std::fputs(banner, stderr);
    std::fflush(stderr);
    int status = runinterpreter();
    console().resume();
    return status;
}

} // namespace platform
