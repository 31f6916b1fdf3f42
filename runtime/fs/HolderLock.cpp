#include "runtime/fs/HolderLock.h"

#include "runtime/fs/FileError.h"

#include <QFile>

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

} // namespace

HolderLock::~HolderLock()
{
    close();
}

Status HolderLock::open(const QString &path, const QString &modeOf)
{
    if (m_fd >= 0)
        return {};
    const QByteArray name = QFile::encodeName(path);
    int fd;
    bool made = true;
    do {
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            made = false;
            fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        }
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return failWithErrno(errno, path);
    // Whoever may write the file beside it may take locks on this one too.
    struct stat like;
    if (made && !modeOf.isEmpty() && ::stat(QFile::encodeName(modeOf).constData(), &like) == 0)
        (void)::fchmod(fd, like.st_mode & 0666);
    m_fd = fd;
    m_path = path;
    return {};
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
