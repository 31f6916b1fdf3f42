#pragma once

// Locks that tell whether their holder still runs: exclusive byte-range locks of one open file
// description (fcntl F_OFD_SETLK) on a lock file that everyone working on a folder shares. A
// lock belongs to the description, not to the process or thread: each HolderLock opens a
// description of its own, so two holders of one program exclude each other as two programs
// do, and the system drops a holder's locks when its description is closed or its process
// ends, however it ends (a crash, a kill). The lock file holds no data; each byte ("slot") is
// the lock of one thing, and a slot may lie far beyond the file's end.
//
// The description is not inherited by programs started meanwhile (close on exec), so a program
// started from a holder never keeps its locks alive. On a network folder the locks are those of
// the network file system's lock service, which the keyed files rely on too.

#include "runtime/core/Error.h"

#include <QString>

namespace zemor::runtime::fs {

class HolderLock
{
public:
    // The highest slot; slots are 0 to maxSlot.
    static constexpr quint64 maxSlot = (quint64(1) << 62) - 1;

    HolderLock() = default;
    ~HolderLock();
    HolderLock(const HolderLock &) = delete;
    HolderLock &operator=(const HolderLock &) = delete;

    // Opens a description of its own on `path`, making the file when it does not exist (with
    // the group and permissions of the file `modeOf`, when given, so that everyone who may write
    // that one may lock this one). The name is never followed and never waited on: a link, a
    // FIFO or anything else that is not a regular file is refused, and so, beside `modeOf`, is
    // a lock file that someone who may not write `modeOf` could remove, replace or lock
    // (NotTrusted, naming it and what to do). A second call on an open lock does nothing.
    [[nodiscard]] Status open(const QString &path, const QString &modeOf = {});
    // Whether the open description is still the file under its name, as it was opened (same
    // device, inode and link count). When someone removed or replaced the lock file, the locks
    // held on it no longer keep anyone out: NotTrusted, saying so; the holder then writes
    // nothing.
    [[nodiscard]] Status verify() const;
    bool isOpen() const { return m_fd >= 0; }
    // Takes `slot` for this holder without waiting: true when taken (or already held by this
    // holder), false when another holder that is alive holds it.
    [[nodiscard]] Result<bool> tryHold(quint64 slot);
    // Gives `slot` back; a slot not held is no error.
    void drop(quint64 slot);
    // Whether another holder holds `slot` now (one that ends meanwhile does not any more).
    [[nodiscard]] Result<bool> heldElsewhere(quint64 slot) const;
    // Gives back every slot and closes the description.
    void close();

private:
    int m_fd = -1;
    QString m_path;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
    unsigned long long m_links = 0;
};

} // namespace zemor::runtime::fs
