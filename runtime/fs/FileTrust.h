#pragma once

// What a file met in a shared folder is, before anything trusts it. The working folder and the
// import folder are shared with other users of the machine, and whoever may create a file there
// can put something under a name the program uses: a link to a file elsewhere, a FIFO on which
// an open would wait for ever, a journal that the database would play back, a lock file of
// their own. The checks here look at what such a file is and who could have written it; each
// refusal (NotTrusted) names the file (as shownName() shows it), says why and what to do.

#include "runtime/core/Error.h"

#include <QString>

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

namespace zemor::runtime::fs {

// The names of a user and a group as the system knows them, else their numbers.
QString userName(uid_t uid);
QString groupName(gid_t gid);

// Whether the user `uid` may write a file with the owner, group and permission bits of `file`,
// as the system decides it: the owner by the owner's bits, a member of the file's group by the
// group's bits, everyone else by the others' bits. The superuser may write anything.
bool userMayWrite(uid_t uid, const struct stat &file);

// The refusal of the file `path`: "Файл <path> не принят: <why>. <what to do>."
std::unexpected<Error> refuseFile(const QString &path, const QString &why,
                                  const QString &whatToDo = {});
// The refusal of what is not a regular file (`mode` as lstat() gave it): a link ("это ссылка"),
// a folder, a FIFO, a device or a socket ("это не обычный файл"). Empty for a regular file.
std::optional<Error> kindFault(const QString &path, mode_t mode);

// Whether `path` (a path on disk) is a folder itself, not a link to one: a folder the program
// makes and puts files into (the folder of moved files, say) must not lead out of the working
// folder. FileNotFound when there is nothing under the name; a link or anything else that is no
// folder is refused, naming it.
[[nodiscard]] Status realFolder(const QString &path);

// What the descriptor `fd`, just opened on `path`, is: its status when it is a regular file;
// else the descriptor is closed and the refusal (kindFault()) or the system's error returned.
[[nodiscard]] Result<struct stat> openedRegular(int fd, const QString &path);

// The refusal of an open that failed with ELOOP under O_NOFOLLOW (the name is a link), else the
// system's error for `errnum`.
std::unexpected<Error> failedOpen(int errnum, const QString &path);

} // namespace zemor::runtime::fs
