#pragma once

// Files that other users of a shared folder can put where the program looks: FIFOs under the
// names of data files, and a way to run a step that must not wait on one. A step that does wait
// is let go (a writer opens each FIFO and closes it again, so a reader stuck in open() or read()
// sees the end of the file) and the test fails instead of hanging.

#include <QElapsedTimer>
#include <QStringList>
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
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

} // namespace zemor::test
