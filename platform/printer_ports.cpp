#include "platform/printer_ports.h"

#include "platform/clock.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/lp.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// A file or a command takes large blocks; a printer gets smaller ones, so that its status
// is looked at again after every few kilobytes.
constexpr size_t fileblock = 64 * 1024;
constexpr size_t deviceblock = 4 * 1024;

long writeall(int fd, const unsigned char* bytes, size_t n) {
    for (;;) {
        const ssize_t put = ::write(fd, bytes, n);
        if (put >= 0 || errno != EINTR) return put;
    }
}

// A port that collects the bytes it is given and writes them in blocks. It opens at its
// first use; one that cannot be opened reads as a time-out and is tried again at the next
// status read. A write that fails (or a command that ends badly) leaves the port failed: it
// reads as an I/O error, keeping the bytes it could not write, until a retry manages to
// write them.
class BufferedPort : public PrinterDevice {
  public:
    explicit BufferedPort(size_t block) : block_(block) { held_.reserve(block); }

    int status() override {
        if (failed_) return LPT_IOERROR;
        if (!open_ && !opennow()) return LPT_TIMEOUT;
        return devicestatus();
    }

    int print(unsigned char byte) override {
        if (failed_) return LPT_IOERROR;
        // Bytes may come without a status read first (an abort's last bytes).
        if (!open_ && !opennow()) return LPT_TIMEOUT;
        held_.push_back(byte);
        if (held_.size() >= block_ && !drain()) return LPT_IOERROR;
        return lptready;
    }

    int finish() override {
        if (failed_) return LPT_IOERROR;
        if (!open_) return lptready;
        if (!drain()) return LPT_IOERROR;
        open_ = false;
        if (closeport()) return lptready;
        failed_ = true;
        return LPT_IOERROR;
    }

    void retry() override {
        if (!failed_) return;
        if (open_ ? !reconnect() : !opennow()) return;
        failed_ = false;
        drain();
    }

    void discard() override {
        held_.clear();
        failed_ = false;
        if (open_) closeport();
        open_ = false;
    }

  protected:
    virtual bool openport() = 0;
    // Writes some of the bytes: the count written, or -1.
    virtual long writeout(const unsigned char* bytes, size_t n) = 0;
    // Closes the port; true when whatever it stands for ended well.
    virtual bool closeport() = 0;
    virtual int devicestatus() { return lptready; }
    // Before an open port that failed tries its held bytes again: false when it cannot
    // take them.
    virtual bool reconnect() { return true; }
    // Called after every block that went out.
    virtual void written() {}

  private:
    bool opennow() {
        open_ = openport();
        return open_;
    }

    bool drain() {
        size_t done = 0;
        while (done < held_.size()) {
            const long n = writeout(held_.data() + done, held_.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        held_.erase(held_.begin(), held_.begin() + static_cast<long>(done));
        failed_ = !held_.empty();
        if (done) written();
        return !failed_;
    }

    std::vector<unsigned char> held_;
    size_t block_;
    bool open_ = false;
    bool failed_ = false;
};

class FilePort : public BufferedPort {
  public:
    explicit FilePort(std::string path) : BufferedPort(fileblock), path_(std::move(path)) {}
    ~FilePort() override {
        if (fd_ >= 0) ::close(fd_);
    }

  protected:
    bool openport() override {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        return fd_ >= 0;
    }
    long writeout(const unsigned char* bytes, size_t n) override { return writeall(fd_, bytes, n); }
    bool closeport() override {
        const bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

  private:
    std::string path_;
    int fd_ = -1;
};

// A printer device, or any other device or pipe a port is pointed at. A printer's status
// register is read through the printer driver; a device without one counts as always ready.
class DevicePort : public BufferedPort {
  public:
    explicit DevicePort(std::string path) : BufferedPort(deviceblock), path_(std::move(path)) {}
    ~DevicePort() override {
        if (fd_ >= 0) ::close(fd_);
    }

  protected:
    bool openport() override {
        // Not waiting for a reader of a pipe: a pipe nobody reads cannot be opened.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return false;
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags != -1) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
        hasregister_ = true;
        last_ = readregister();
        return true;
    }
    long writeout(const unsigned char* bytes, size_t n) override { return writeall(fd_, bytes, n); }
    bool closeport() override {
        const bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }
    int devicestatus() override {
        // While the printer is not ready it is asked again, a little apart, so that the
        // wait for it does not spin.
        if (last_ != lptready) {
            sleepus(1000);
            last_ = readregister();
        }
        return last_;
    }
    void written() override { last_ = readregister(); }

  private:
    // The status register as the PC's printer service gives it: the error and acknowledge
    // lines are active low on the register and reported the other way round.
    int readregister() {
        if (!hasregister_) return lptready;
        int raw = 0;
        if (::ioctl(fd_, LPGETSTATUS, &raw) != 0) {
            hasregister_ = false;
            return lptready;
        }
        return ((raw & 0xF8) ^ (LPT_IOERROR | LPT_ACKNOWLEDGE)) & 0xFF;
    }

    std::string path_;
    int fd_ = -1;
    bool hasregister_ = false;
    int last_ = lptready;
};

// Ignores SIGPIPE while it lives: a command that ends before reading everything makes the
// write fail with EPIPE instead of ending the program.
class PipeSignalIgnored {
  public:
    PipeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &old_);
    }
    ~PipeSignalIgnored() { ::sigaction(SIGPIPE, &old_, nullptr); }
    PipeSignalIgnored(const PipeSignalIgnored&) = delete;
    PipeSignalIgnored& operator=(const PipeSignalIgnored&) = delete;

  private:
    struct sigaction old_ {};
};

// A spooler command run by the shell, its standard input the port. Its own output would
// write over the program's screen, so it goes to /dev/null.
class CommandPort : public BufferedPort {
  public:
    explicit CommandPort(std::string command)
        : BufferedPort(fileblock), command_(std::move(command)) {}
    ~CommandPort() override {
        if (fd_ >= 0) closeport();
    }

  protected:
    bool openport() override {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        char sh[] = "sh";
        char dashc[] = "-c";
        char* argv[] = {sh, dashc, command_.data(), nullptr};
        const int rc = posix_spawn(&pid_, "/bin/sh", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[0]);
        if (rc != 0) {
            ::close(ends[1]);
            pid_ = -1;
            return false;
        }
        fd_ = ends[1];
        return true;
    }
    long writeout(const unsigned char* bytes, size_t n) override {
        PipeSignalIgnored quiet;
        const long put = writeall(fd_, bytes, n);
        if (put < 0 && errno == EPIPE) ended_ = true;
        return put;
    }
    // A command that stopped reading is started again for the bytes it did not take.
    bool reconnect() override {
        if (!ended_) return true;
        ended_ = false;
        closeport();
        return openport();
    }
    bool closeport() override {
        ::close(fd_);
        fd_ = -1;
        int status = 0;
        pid_t got;
        do {
            got = ::waitpid(pid_, &status, 0);
        } while (got < 0 && errno == EINTR);
        pid_ = -1;
        return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    std::string command_;
    int fd_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false; // the command no longer reads its input
};

bool isdevice(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

} // namespace

std::unique_ptr<PrinterDevice> makeprinterport(const std::string& target, bool printerdevice) {
    if (!target.empty() && target[0] == '|') return std::make_unique<CommandPort>(target.substr(1));
    if (printerdevice || isdevice(target)) return std::make_unique<DevicePort>(target);
    return std::make_unique<FilePort>(target);
}

} // namespace platform
