#include "runtime/fs/HolderLock.h"

#include "runtime/fs/FileError.h"
#include "runtime/fs/FileTrust.h"
#include "runtime/fs/Paths.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zemor::runtime::fs {

namespace {

struct flock slotLock(short type, quint64 slot)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(slot);
    fl.l_len = 1;
    fl.l_pid = 0; // required for open-file-description locks
    return fl;
}

Status checkSlot(quint64 slot, const QString &path)
{
    if (slot > HolderLock::maxSlot)
        return fail(ErrorCode::InvalidArgument, path, QStringLiteral("блокировка %1").arg(slot));
    return {};
}

// What to do about a lock file that the holders of `like` cannot all use.
QString remedy(const QString &path, const struct stat &like)
{
    return QStringLiteral("Удалите файл %1 (его заново создаст первый, кто откроет отчет) или "
                          "попросите администратора дать группе %2 права на запись в него")
        .arg(shownName(path), groupName(like.st_gid));
}

// Whether an existing lock file `st` may be trusted beside the marker file `marker` (`like`):
// nobody who could not write the marker file may remove, replace or write it. Its owner may
// always remove it (a sticky folder lets the owner alone), so the owner must be able to write
// the marker file; its group or everyone may write it only where they may write the marker
// file too.
Status checkTrusted(const QString &path, const struct stat &st, const QString &marker,
                    const struct stat &like)
{
    const QString removeIt =
        QStringLiteral("Удалите файл %1: его заново создаст первый, кто откроет отчет")
            .arg(shownName(path));
    if (!userMayWrite(st.st_uid, like))
        return refuseFile(path,
                          QStringLiteral("его владелец %1 не может записывать файл %2, а удалив "
                                         "этот файл, снял бы блокировки остальных")
                              .arg(userName(st.st_uid), shownName(marker)),
                          removeIt);
    const bool othersWrite = (st.st_mode & S_IWOTH) && !(like.st_mode & S_IWOTH);
    const bool groupWrites = (st.st_mode & S_IWGRP) && !(like.st_mode & S_IWOTH) &&
                             !(st.st_gid == like.st_gid && (like.st_mode & S_IWGRP));
    if (othersWrite || groupWrites)
        return refuseFile(path,
                          QStringLiteral("его могут записывать и те, кто не может записывать "
                                         "файл %1 (права %2, группа %3)")
                              .arg(shownName(marker), QString::number(st.st_mode & 0777, 8),
                                   groupName(st.st_gid)),
                          removeIt);
    return {};
}

} // namespace

HolderLock::~HolderLock()
{
    close();
}

Status HolderLock::open(const QString &path, const QString &modeOf)
{
    if (m_fd >= 0)
        return {};
    const QByteArray name = encodeName(path);
    // Never following a link, never waiting on a FIFO put under the name.
    constexpr int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd;
    bool made = true;
    do {
        fd = ::open(name.constData(), flags | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST) {
            made = false;
            fd = ::open(name.constData(), flags);
        }
    } while (fd < 0 && errno == EINTR);
    struct stat like;
    const bool hasLike = !modeOf.isEmpty() && ::stat(encodeName(modeOf).constData(), &like) == 0;
    if (fd < 0) {
        const int err = errno;
        struct stat st;
        if ((err == EACCES || err == EPERM) && hasLike && ::lstat(name.constData(), &st) == 0 &&
            S_ISREG(st.st_mode))
            return refuseFile(path,
                              QStringLiteral("у вас нет права записывать его (владелец %1, "
                                             "группа %2)")
                                  .arg(userName(st.st_uid), groupName(st.st_gid)),
                              remedy(path, like));
        return failedOpen(err, path);
    }
    auto regular = openedRegular(fd, path);
    if (!regular)
        return std::unexpected(regular.error());
    struct stat &st = *regular;
    if (made && hasLike) {
        // Whoever may write the file beside it may take locks on this one too: its group and
        // its permissions (a folder without the set-group-id bit would give the maker's own
        // group, which the others are not in).
        (void)::fchown(fd, uid_t(-1), like.st_gid);
        (void)::fchmod(fd, like.st_mode & 0666);
        (void)::fstat(fd, &st);
    } else if (!made && hasLike) {
        if (Status trusted = checkTrusted(path, st, modeOf, like); !trusted) {
            ::close(fd);
            return trusted;
        }
    }
    m_fd = fd;
    m_path = path;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_links = st.st_nlink;
    return {};
}

Status HolderLock::verify() const
{
    if (m_fd < 0)
        return fail(ErrorCode::FileNotOpen, m_path);
    struct stat byFd;
    struct stat byName;
    if (::fstat(m_fd, &byFd) != 0)
        return failWithErrno(errno, m_path);
    const bool same = ::lstat(encodeName(m_path).constData(), &byName) == 0 &&
                      byName.st_dev == m_device && byName.st_ino == m_inode &&
                      byFd.st_nlink == m_links;
    if (same)
        return {};
    return refuseFile(m_path,
                      QStringLiteral("пока отчет был открыт, файл блокировки удалили или "
                                     "заменили другим, и теперь другой пользователь может "
                                     "открыть тот же отчет"),
                      QStringLiteral("Ничего не записано. Закройте отчет и откройте его снова"));
}

Result<bool> HolderLock::tryHold(quint64 slot)
{
    if (m_fd < 0)
        return fail(ErrorCode::FileNotOpen, m_path);
    if (Status s = checkSlot(slot, m_path); !s)
        return std::unexpected(s.error());
    struct flock fl = slotLock(F_WRLCK, slot);
    while (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return false;
        return failWithErrno(errno, m_path);
    }
    return true;
}

void HolderLock::drop(quint64 slot)
{
    if (m_fd < 0 || slot > maxSlot)
        return;
    struct flock fl = slotLock(F_UNLCK, slot);
    while (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
    }
}

Result<bool> HolderLock::heldElsewhere(quint64 slot) const
{
    if (m_fd < 0)
        return fail(ErrorCode::FileNotOpen, m_path);
    if (Status s = checkSlot(slot, m_path); !s)
        return std::unexpected(s.error());
    struct flock fl = slotLock(F_WRLCK, slot);
    while (::fcntl(m_fd, F_OFD_GETLK, &fl) != 0) {
        if (errno != EINTR)
            return failWithErrno(errno, m_path);
    }
    return fl.l_type != F_UNLCK;
}

void HolderLock::close()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // drops every lock of this description
    m_fd = -1;
}

} // namespace zemor::runtime::fs
