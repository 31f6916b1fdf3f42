#pragma once

// Files that other users of a shared folder can put where the program looks: FIFOs under the
// names of data files, and a way to run a step that must not wait on one. A step that does wait
// is let go (a writer opens each FIFO and closes it again, so a reader stuck in open() or read()
// sees the end of the file) and the test fails instead of hanging.
//
// The suites run as root, which may open and write anything: what another user meets is seen
// by giving a planted file to another user (giveAway()) or by running a step in a child process
// with another user's ids (asOtherUser()). Both need root; a test without it skips, saying why.

#include <QElapsedTimer>
#include <QStringList>
#include <QTest>

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zemor::test {

inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0;
}

// Runs `step` on a thread of its own and waits for it to end; when it has not ended after
// `limitMs` it is taken to be waiting on one of `fifos`, which are then opened for writing and
// closed until it ends. True when the step ended by itself.
inline bool endsWithoutWaiting(const QStringList &fifos, const std::function<void()> &step,
                               int limitMs = 20000)
{
    std::atomic<bool> done{false};
    std::thread runner([&] {
        step();
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < limitMs)
        QTest::qWait(10);
    const bool byItself = done;
    while (!done) {
        for (const QString &fifo : fifos) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        QTest::qWait(10);
    }
    runner.join();
    return byItself;
}

// Another user of the machine, in no group of ours: "nobody" and "nogroup".
constexpr uid_t otherUser = 65534;
constexpr gid_t otherGroup = 65534;

// Gives `path` (not followed when it is a link) to the other user, when we may (as root).
inline bool giveAway(const QString &path, gid_t group = otherGroup)
{
    return ::geteuid() == 0 && ::lchown(QFile::encodeName(path).constData(), otherUser, group) == 0;
}

// What a step run as the other user said, and whether it ended by itself.
struct OtherUserRun
{
    bool ran = false; // the child took the other user's ids and ran the step
    bool endedByItself = false;
    QString said; // what the step returned
};

// Runs `step` in a child process with the other user's ids (as root only: `ran` is false
// otherwise) and hands back what it returns. A child that has not ended after `limitMs` is taken
// to wait on one of `fifos`, which are then opened for writing until it ends (or it is killed).
// The folders on the way must let the other user in.
inline OtherUserRun asOtherUser(const std::function<QString()> &step, const QStringList &fifos = {},
                                int limitMs = 20000)
{
    OtherUserRun run;
    if (::geteuid() != 0)
        return run;
    int channel[2];
    if (::pipe(channel) != 0)
        return run;
    const pid_t pid = ::fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        ::close(channel[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(otherGroup) != 0 || ::setuid(otherUser) != 0)
            ::_exit(126);
        const QByteArray said = step().toUtf8();
        const bool written =
            ::write(channel[1], said.constData(), size_t(said.size())) == ssize_t(said.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    bool ended = false;
    while (!(ended = ::waitpid(pid, &status, WNOHANG) == pid) && clock.elapsed() < limitMs)
        QTest::qWait(10);
    run.endedByItself = ended;
    for (int tries = 0; !ended && tries < 500; ++tries) {
        for (const QString &fifo : fifos) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        QTest::qWait(10);
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    QByteArray said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(channel[0]);
    run.ran = WIFEXITED(status) && WEXITSTATUS(status) != 126;
    run.said = QString::fromUtf8(said);
    return run;
}

} // namespace zemor::test
