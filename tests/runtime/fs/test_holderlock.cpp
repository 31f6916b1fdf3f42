// The lock file of the report-in-use markers in a folder that other users share: what someone
// else may have put under its name before the first holder came, what happens to it under a
// holder that keeps it, and what the other members of the group meet.

#include "runtime/fs/FileTrust.h"
#include "runtime/fs/HolderLock.h"
#include "tests/support/HostileFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zemor;
using namespace zemor::runtime;
using namespace zemor::runtime::fs;
using namespace Qt::StringLiterals;

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool writeFile(const QString &path, unsigned mode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("x");
    file.close();
    return ::chmod(native(path).constData(), mode) == 0;
}

struct stat statOf(const QString &path)
{
    struct stat st
    {
    };
    ::lstat(native(path).constData(), &st);
    return st;
}

// A group of ours other than our own, to give the marker file; none when we are in no other.
std::optional<gid_t> anotherGroupOfOurs()
{
    if (::geteuid() == 0)
        return test::otherGroup;
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    for (int i = 0; i < n; ++i) {
        if (groups[i] != ::getegid())
            return groups[i];
    }
    return std::nullopt;
}

} // namespace

class TestHolderLock : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_marker; // the file the lock file lies beside
    QString m_lock;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_marker = m_dir->filePath(u"WWOD.DAT"_s);
        m_lock = m_marker + u".lck"_s;
        QVERIFY(writeFile(m_marker, 0664));
    }

    // What someone else put under the lock file's name before any holder came: used only when
    // nobody who may not write the marker file could remove, replace or lock it.
    void plantedLockFiles_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("refusal"); // empty: taken as the lock file
        QTest::newRow("a FIFO of another user") << u"fifo"_s << u"не обычный файл"_s;
        QTest::newRow("a link to a private file") << u"link"_s << u"ссылка"_s;
        QTest::newRow("a dangling link") << u"dangling"_s << u"ссылка"_s;
        QTest::newRow("a file of a user who may not write the marker file")
            << u"foreign"_s << u"не может записывать файл"_s;
        QTest::newRow("a file everyone may write") << u"0666"_s << u"могут записывать"_s;
        QTest::newRow("a file another group may write") << u"group"_s << u"могут записывать"_s;
        QTest::newRow("a file made as a holder makes it") << u"like"_s << QString();
        QTest::newRow("a file nobody else may write") << u"0644"_s << QString();
    }

    void plantedLockFiles()
    {
        QFETCH(QString, planted);
        QFETCH(QString, refusal);
        const QString victim = m_dir->filePath(u"private"_s);
        QVERIFY(writeFile(victim, 0600));
        if (planted == u"fifo") {
            QVERIFY(::mkfifo(native(m_lock).constData(), 0644) == 0);
            test::giveAway(m_lock);
        } else if (planted == u"link") {
            QVERIFY(QFile::link(victim, m_lock));
        } else if (planted == u"dangling") {
            QVERIFY(QFile::link(m_dir->filePath(u"nothing"_s), m_lock));
        } else if (planted == u"foreign") {
            QVERIFY(writeFile(m_lock, 0666));
            if (!test::giveAway(m_lock))
                QSKIP("a file of another user needs root to make");
        } else if (planted == u"0666") {
            QVERIFY(writeFile(m_lock, 0666));
        } else if (planted == u"group") {
            QVERIFY(writeFile(m_lock, 0664));
            const auto group = anotherGroupOfOurs();
            if (!group)
                QSKIP("we are in no second group to give the file");
            QVERIFY(::chown(native(m_lock).constData(), uid_t(-1), *group) == 0);
        } else if (planted == u"like") {
            QVERIFY(writeFile(m_lock, 0664));
        } else {
            QVERIFY(writeFile(m_lock, 0644));
        }

        HolderLock lock;
        Status opened;
        QVERIFY(test::endsWithoutWaiting({m_lock}, [&] { opened = lock.open(m_lock, m_marker); }));
        if (refusal.isEmpty()) {
            QVERIFY2(opened, qPrintable(opened ? QString() : opened.error().message));
            QVERIFY(*lock.tryHold(7));
            QVERIFY(lock.verify());
            return;
        }
        QVERIFY(!opened);
        QCOMPARE(opened.error().code, ErrorCode::NotTrusted);
        QVERIFY2(opened.error().message.contains(m_lock), qPrintable(opened.error().message));
        QVERIFY2(opened.error().message.contains(refusal), qPrintable(opened.error().message));
        QVERIFY2(opened.error().message.contains(u"Удалите"_s), qPrintable(opened.error().message));
        QVERIFY(!lock.isOpen());
        // Nothing was made or changed behind a link.
        QCOMPARE(statOf(victim).st_mode & 07777, 0600u);
        QVERIFY(!QFileInfo::exists(m_dir->filePath(u"nothing"_s)));
    }

    // A new lock file takes the group of the marker file as well as its permissions, whatever
    // the maker's own group and umask: everyone who may write the one may lock the other.
    void newLockFileTakesMarkerFilesGroupAndMode()
    {
        const auto group = anotherGroupOfOurs();
        if (!group)
            QSKIP("we are in no second group to give the marker file");
        QVERIFY(::chown(native(m_marker).constData(), uid_t(-1), *group) == 0);
        QVERIFY(::chmod(native(m_marker).constData(), 0660) == 0);
        const mode_t mask = ::umask(027);
        HolderLock lock;
        const Status opened = lock.open(m_lock, m_marker);
        ::umask(mask);
        QVERIFY2(opened, qPrintable(opened ? QString() : opened.error().message));
        QCOMPARE(statOf(m_lock).st_gid, *group);
        QCOMPARE(statOf(m_lock).st_mode & 07777, 0660u);
    }

    // Under a holder that keeps it, the lock file is removed or replaced: the holder notices
    // before it writes, and says so.
    void replacedUnderTheHolder_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("removed") << u"removed"_s;
        QTest::newRow("a copy moved over it") << u"copy"_s;
        QTest::newRow("removed and made again") << u"remade"_s;
        QTest::newRow("a second name linked to it") << u"hardlink"_s;
        QTest::newRow("left alone") << QString();
    }

    void replacedUnderTheHolder()
    {
        QFETCH(QString, change);
        HolderLock holder;
        QVERIFY(holder.open(m_lock, m_marker));
        QVERIFY(*holder.tryHold(3));
        QVERIFY(holder.verify());
        if (change == u"removed") {
            QVERIFY(QFile::remove(m_lock));
        } else if (change == u"copy") {
            QVERIFY(QFile::copy(m_lock, m_lock + u".copy"_s));
            QVERIFY(::rename(native(m_lock + u".copy"_s).constData(), native(m_lock).constData()) ==
                    0);
        } else if (change == u"remade") {
            QVERIFY(QFile::remove(m_lock));
            HolderLock next;
            QVERIFY(next.open(m_lock, m_marker));
            // The next holder finds slot 3 free: only the first holder can tell.
            QVERIFY(*next.tryHold(3));
        } else if (change == u"hardlink") {
            QVERIFY(::link(native(m_lock).constData(), native(m_lock + u"2"_s).constData()) == 0);
        }
        const Status still = holder.verify();
        if (change.isEmpty()) {
            QVERIFY(still);
            return;
        }
        QVERIFY(!still);
        QCOMPARE(still.error().code, ErrorCode::NotTrusted);
        QVERIFY2(still.error().message.contains(m_lock), qPrintable(still.error().message));
        QVERIFY2(still.error().message.contains(u"Ничего не записано"_s),
                 qPrintable(still.error().message));
    }

    // Two members of one group in a folder without the set-group-id bit: the lock file the first
    // makes is the second's too. One left with the first maker's own group by an older version
    // is refused with what to do.
    void secondMemberOfTheGroup_data()
    {
        QTest::addColumn<bool>("leftByOlderVersion");
        QTest::newRow("made by the first holder") << false;
        QTest::newRow("left with its maker's own group") << true;
    }

    void secondMemberOfTheGroup()
    {
        QFETCH(bool, leftByOlderVersion);
        if (::geteuid() != 0)
            QSKIP("a second user of the group needs root to run");
        const QString folder = m_dir->path();
        QVERIFY(::chown(native(folder).constData(), uid_t(-1), test::otherGroup) == 0);
        QVERIFY(::chmod(native(folder).constData(), 0775) == 0); // no set-group-id bit
        QVERIFY(::chown(native(m_marker).constData(), uid_t(-1), test::otherGroup) == 0);
        QVERIFY(::chmod(native(m_marker).constData(), 0664) == 0);

        HolderLock first; // root, whose own group is not the folder's
        if (leftByOlderVersion) {
            QVERIFY(writeFile(m_lock, 0664)); // root's group, as the folder gives it
            QVERIFY(statOf(m_lock).st_gid != test::otherGroup);
        } else {
            QVERIFY(first.open(m_lock, m_marker));
            QVERIFY(*first.tryHold(5));
        }

        const test::OtherUserRun second = test::asOtherUser([&] {
            HolderLock lock;
            if (Status opened = lock.open(m_lock, m_marker); !opened)
                return opened.error().message;
            const auto held = lock.tryHold(5);
            return held ? QStringLiteral("held %1").arg(*held) : held.error().message;
        });
        QVERIFY(second.ran);
        QVERIFY(second.endedByItself);
        if (!leftByOlderVersion) {
            QCOMPARE(second.said, u"held 0"_s); // the first holds it
            return;
        }
        QVERIFY2(second.said.contains(m_lock), qPrintable(second.said));
        QVERIFY2(second.said.contains(u"попросите администратора дать группе %1 права"_s.arg(
                     groupName(test::otherGroup))),
                 qPrintable(second.said));
    }
};

QTEST_GUILESS_MAIN(TestHolderLock)
#include "test_holderlock.moc"
