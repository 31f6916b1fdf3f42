#include "runtime/fs/FileTrust.h"

#include "runtime/fs/FileError.h"
#include "runtime/fs/Paths.h"

#include <QByteArray>

#include <cerrno>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace zemor::runtime::fs {

namespace {

// A buffer for the reentrant look-ups of the user and group databases.
std::vector<char> lookupBuffer()
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    return std::vector<char>(size_t(size > 0 ? size : 16384));
}

bool memberOf(uid_t uid, gid_t gid)
{
    std::vector<char> buffer = lookupBuffer();
    struct passwd pw;
    struct passwd *found = nullptr;
    if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    if (pw.pw_gid == gid)
        return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    while (::getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0) {
        if (size_t(count) <= groups.size())
            count = int(groups.size()) * 2;
        groups.resize(size_t(count));
    }
    groups.resize(size_t(count));
    for (const gid_t g : groups) {
        if (g == gid)
            return true;
    }
    return false;
}

} // namespace

QString userName(uid_t uid)
{
    std::vector<char> buffer = lookupBuffer();
    struct passwd pw;
    struct passwd *found = nullptr;
    if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(pw.pw_name);
    return QString::number(uid);
}

QString groupName(gid_t gid)
{
    std::vector<char> buffer = lookupBuffer();
    struct group gr;
    struct group *found = nullptr;
    if (::getgrgid_r(gid, &gr, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(gr.gr_name);
    return QString::number(gid);
}

bool userMayWrite(uid_t uid, const struct stat &file)
{
    if (uid == 0)
        return true;
    if (uid == file.st_uid)
        return (file.st_mode & S_IWUSR) != 0;
    if (memberOf(uid, file.st_gid))
        return (file.st_mode & S_IWGRP) != 0;
    return (file.st_mode & S_IWOTH) != 0;
}

std::unexpected<Error> refuseFile(const QString &path, const QString &why, const QString &whatToDo)
{
    QString text = QStringLiteral("Файл %1 не принят: %2.").arg(shownName(path), why);
    if (!whatToDo.isEmpty())
        text += u' ' + whatToDo + u'.';
    return fail(ErrorCode::NotTrusted, path, text);
}

std::optional<Error> kindFault(const QString &path, mode_t mode)
{
    if (S_ISREG(mode))
        return std::nullopt;
    const QString shown = shownName(path);
    if (S_ISLNK(mode))
        return refuseFile(
                   path, QStringLiteral("это ссылка, а не сам файл"),
                   QStringLiteral("Удалите ссылку %1 и положите на ее место сам файл").arg(shown))
            .error();
    if (S_ISDIR(mode))
        return fail(ErrorCode::AccessDenied, path,
                    QStringLiteral("%1: это папка, а не файл").arg(shown))
            .error();
    return refuseFile(path, QStringLiteral("это не обычный файл (канал, устройство или сокет)"),
                      QStringLiteral("Удалите его"))
        .error();
}

Status realFolder(const QString &path)
{
    struct stat st;
    if (::lstat(encodeName(path).constData(), &st) != 0)
        return failWithErrno(errno, path);
    if (S_ISDIR(st.st_mode))
        return {};
    if (S_ISLNK(st.st_mode))
        return fail(ErrorCode::NotTrusted, path,
                    QStringLiteral("Папка %1 не принята: это ссылка, а не папка. Удалите ссылку "
                                   "%1, папку программа создаст сама.")
                        .arg(shownName(path)));
    return fail(ErrorCode::AlreadyExists, path,
                QStringLiteral("%1: это не папка").arg(shownName(path)));
}

Result<struct stat> openedRegular(int fd, const QString &path)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return failWithErrno(err, path);
    }
    if (auto fault = kindFault(path, st.st_mode)) {
        ::close(fd);
        return std::unexpected(std::move(*fault));
    }
    return st;
}

std::unexpected<Error> failedOpen(int errnum, const QString &path)
{
    struct stat st;
    if (errnum == ELOOP && ::lstat(encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return std::unexpected(*kindFault(path, st.st_mode));
    return failWithErrno(errnum, path);
}

} // namespace zemor::runtime::fs
