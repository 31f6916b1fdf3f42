// Names and kinds of file that another user of a shared folder can put where the program looks:
// names that read as paths, FIFOs under the names of files the program reads, FIFOs, links and
// other users' files under the names of leftover temporary files, and links or other users'
// folders where the work files go.

#include "runtime/fs/DurableFile.h"
#include "runtime/fs/Paths.h"
#include "runtime/office/XlsxReader.h"
#include "runtime/store/DbaseReader.h"
#include "runtime/store/FlatFile.h"
#include "runtime/store/TextLineFile.h"
#include "tests/support/HostileFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace zemor;
using namespace zemor::runtime;
using namespace zemor::runtime::fs;
using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

unsigned modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sets an environment variable for the life of the object.
class EnvironmentValue
{
public:
    EnvironmentValue(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentValue(const EnvironmentValue &) = delete;
    EnvironmentValue &operator=(const EnvironmentValue &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestHostileFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryNames_data();
    void entryNames();
    void namesFromOutsideStayInTheirFolder_data();
    void namesFromOutsideStayInTheirFolder();
    void listingLeavesOutNamesThatReadAsPaths();
    void readersNeverWaitOnAFifo();
    void leftoverTempsAreOnlyOurOwnFiles();
    void ownFolders();
    void userFolderIsTheUsersOwn();
    void clearingWorkFilesTakesOnlyOurOwn();
};

void TestHostileFiles::entryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("usable");
    QTest::newRow("plain") << u"u501.dat"_s << true;
    QTest::newRow("dots inside") << u"..u501..dat"_s << true;
    QTest::newRow("leading blank") << u" u501.dat"_s << true;
    QTest::newRow("control characters") << u"u5\t01\n.dat"_s << true;
    QTest::newRow("not UTF-8") << decodeName("\xcf\xf0\xe8\xec\xe5\xf0.dat") << true;
    QTest::newRow("drive letter") << u"C:u501.dat"_s << true; // one name on this system
    QTest::newRow("backslashes") << uR"(x\..\..\outside\thesis.dat)"_s << false;
    QTest::newRow("slash") << u"sub/u501.dat"_s << false;
    QTest::newRow("dot") << u"."_s << false;
    QTest::newRow("dot dot") << u".."_s << false;
    QTest::newRow("trailing blank") << u"u501.dat "_s << false;
    QTest::newRow("dot dot and blanks") << u"..  "_s << false;
    QTest::newRow("blank") << u"   "_s << false;
    QTest::newRow("NUL") << u"a\0b"_s << false;
}

// A name is one entry of its folder, or it is refused with the reason.
void TestHostileFiles::entryNames()
{
    QFETCH(QString, name);
    QFETCH(bool, usable);
    const auto path = entryPath(u"/data/in"_s, name);
    QCOMPARE(entryNameFault(name).isEmpty(), usable);
    QCOMPARE(bool(path), usable);
    if (usable) {
        QCOMPARE(*path, u"/data/in/"_s + name);
    } else {
        QCOMPARE(path.error().code, ErrorCode::InvalidName);
        QVERIFY(path.error().message.contains(entryNameFault(name)));
    }
}

void TestHostileFiles::namesFromOutsideStayInTheirFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inside"); // where it resolves under the folder; empty: refused
    QTest::newRow("plain") << u"swod.xls"_s << u"swod.xls"_s;
    QTest::newRow("other case") << u"SWOD.XLS"_s << u"swod.xls"_s;
    QTest::newRow("sub-folder") << uR"(f12\f12.doc)"_s << u"f12/f12.doc"_s;
    QTest::newRow("up and down again") << uR"(f12\..\swod.xls)"_s << u"swod.xls"_s;
    QTest::newRow("up") << uR"(..\secret.xls)"_s << QString();
    QTest::newRow("up through a sub-folder") << uR"(f12\..\..\secret.xls)"_s << QString();
    QTest::newRow("up with slashes") << u"../secret.xls"_s << QString();
    QTest::newRow("absolute") << u"/etc/passwd"_s << QString();
    QTest::newRow("working directory") << uR"(\secret.xls)"_s << QString();
    QTest::newRow("drive") << uR"(C:\secret.xls)"_s << QString();
    QTest::newRow("drive, no separator") << u"C:secret.xls"_s << QString();
    QTest::newRow("blank") << u"  "_s << QString();
}

void TestHostileFiles::namesFromOutsideStayInTheirFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, inside);
    QTemporaryDir root;
    const QString folder = root.filePath(u"XLS"_s);
    QVERIFY(QDir().mkpath(folder + u"/f12"_s));
    writeFile(folder + u"/swod.xls"_s, "swod");
    writeFile(root.filePath(u"secret.xls"_s), "secret");
    // The folder named in another case still holds its own names.
    const auto resolved = resolveInside(root.filePath(u"xls"_s), name);
    if (inside.isEmpty()) {
        QVERIFY2(!resolved, qPrintable(resolved ? *resolved : QString()));
        QCOMPARE(resolved.error().code, ErrorCode::InvalidName);
    } else {
        QVERIFY2(resolved, qPrintable(resolved ? QString() : resolved.error().message));
        QCOMPARE(*resolved, folder + u'/' + inside);
    }
}

void TestHostileFiles::listingLeavesOutNamesThatReadAsPaths()
{
    QTemporaryDir root;
    const QString folder = root.filePath(u"in"_s);
    QVERIFY(QDir().mkpath(folder));
    const QStringList names = {uR"(x\..\..\thesis.dat)"_s, u"u501.dat"_s, u"u502.dat "_s,
                               decodeName("\x8f\xe0\xa8\xac\xa5\xe0.dat"), u"u5\t03.dat"_s};
    for (const QString &name : names) {
        // By the system's bytes: a name in another code page is no UTF-8.
        const QByteArray path = encodeName(folder + u'/' + name);
        QFile file;
        QVERIFY(file.open(std::fopen(path.constData(), "wb"), QIODevice::WriteOnly,
                          QFileDevice::AutoCloseHandle));
        file.write(name.toUtf8());
    }
    QStringList leftOut;
    const auto listed = list(folder, u"*"_s, &leftOut);
    QVERIFY(listed);
    QCOMPARE(leftOut, QStringList({u"u502.dat "_s, uR"(x\..\..\thesis.dat)"_s}));
    QCOMPARE(listed->size(), 3);
    for (const DirEntry &e : *listed) {
        QCOMPARE(e.path, folder + u'/' + e.name);
        QCOMPARE(readWholeFile(e.path).value_or(QByteArray()), e.name.toUtf8());
    }
    // Without a list to name them in, such names are simply not listed.
    QCOMPARE(list(folder)->size(), 3);
    removeTree(folder); // by the system's bytes, which the temporary folder's cleaning is not
}

// A FIFO under the name of a file the program reads: every reader refuses it at once.
void TestHostileFiles::readersNeverWaitOnAFifo()
{
    QTemporaryDir root;
    const QString fifo = root.filePath(u"u501.dat"_s);
    QVERIFY(test::makeFifo(fifo));
    QStringList refusals;
    const auto tell = [&](const QString &what, const Error &error) {
        refusals.append(what + u": "_s + error.message);
    };
    QVERIFY(test::endsWithoutWaiting({fifo}, [&] {
        if (auto r = readWholeFile(fifo); !r)
            tell(u"whole file"_s, r.error());
        if (auto r = readHead(fifo, 16); !r)
            tell(u"head"_s, r.error());
        if (auto r = store::TextLineFile::readLines(fifo); !r)
            tell(u"lines"_s, r.error());
        if (auto r = store::FlatFile::readWhole(fifo); !r)
            tell(u"flat file"_s, r.error());
        if (auto r = store::FlatFile::Reader::open(fifo); !r)
            tell(u"flat reader"_s, r.error());
        store::DbaseReader dbase;
        if (auto r = dbase.open(fifo, {}); !r)
            tell(u"dBase"_s, r.error());
        if (auto r = office::XlsxReader::read(fifo); !r)
            tell(u"workbook"_s, r.error());
        if (auto r = copyFile(fifo, root.filePath(u"copy.dat"_s)); !r)
            tell(u"copy"_s, r.error());
    }));
    QCOMPARE(refusals.size(), 8);
    for (const QString &refusal : std::as_const(refusals))
        QVERIFY2(refusal.contains(u"не обычный файл"_s), qPrintable(refusal));
    QVERIFY(!QFileInfo::exists(root.filePath(u"copy.dat"_s)));
}

// Every durable write first removes the temporaries a writer left beside its target. A FIFO, a
// link or another user's file under such a name is no temporary of ours: the write neither waits
// on it nor removes it, and a real leftover of ours still goes.
void TestHostileFiles::leftoverTempsAreOnlyOurOwnFiles()
{
    QTemporaryDir root;
    const QString target = root.filePath(u"karta.htm"_s);
    const QString fifo = root.filePath(u".karta.htm.deadbeef.tmp"_s);
    const QString link = root.filePath(u".karta.htm.0badcafe.tmp"_s);
    const QString foreign = root.filePath(u".karta.htm.12345678.tmp"_s);
    const QString leftover = root.filePath(u".karta.htm.87654321.tmp"_s);
    const QString victim = root.filePath(u"victim.txt"_s);
    QVERIFY(test::makeFifo(fifo));
    writeFile(victim, "victim");
    QVERIFY(QFile::link(victim, link));
    writeFile(foreign, "theirs");
    const bool given = test::giveAway(foreign);
    writeFile(leftover, "ours");
    writeFile(leftover + u"-journal"_s, "ours");

    Status written;
    QVERIFY(test::endsWithoutWaiting({fifo}, [&] { written = writeWholeFile(target, "<html>"); }));
    QVERIFY2(written, qPrintable(written ? QString() : written.error().message));
    QCOMPARE(readFile(target), QByteArray("<html>"));
    QVERIFY(QFileInfo(fifo).exists());
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readFile(victim), QByteArray("victim"));
    QCOMPARE(QFileInfo::exists(foreign), given); // ours when it could not be given away
    QVERIFY(!QFileInfo::exists(leftover));
    QVERIFY(!QFileInfo::exists(leftover + u"-journal"_s));
}

// A folder of work files is this user's alone: made 0700, an own folder narrowed to 0700, and
// a link, a file or another user's folder in its place refused with nothing in it touched.
void TestHostileFiles::ownFolders()
{
    QTemporaryDir root;
    const QString made = root.filePath(u"a/b/xl"_s);
    QVERIFY(makeOwnFolder(made));
    QCOMPARE(modeOf(made), 0700u);
    QCOMPARE(modeOf(root.filePath(u"a"_s)), 0700u);
    QVERIFY(makeOwnFolder(made)); // again: as it is

    const QString open = root.filePath(u"open"_s);
    QVERIFY(QDir().mkpath(open));
    QVERIFY(::chmod(QFile::encodeName(open).constData(), 0777) == 0);
    QVERIFY(makeOwnFolder(open));
    QCOMPARE(modeOf(open), 0700u);

    const QString victim = root.filePath(u"victim"_s);
    QVERIFY(QDir().mkpath(victim));
    QVERIFY(::chmod(QFile::encodeName(victim).constData(), 0755) == 0);
    const QString link = root.filePath(u"link"_s);
    QVERIFY(QFile::link(victim, link));
    const Status viaLink = makeOwnFolder(link);
    QVERIFY(!viaLink);
    QCOMPARE(viaLink.error().code, ErrorCode::AccessDenied);
    QVERIFY2(viaLink.error().message.contains(u"ссылка"_s), qPrintable(viaLink.error().message));
    QCOMPARE(modeOf(victim), 0755u);

    const QString file = root.filePath(u"file"_s);
    writeFile(file, "x");
    QVERIFY(!makeOwnFolder(file));

    const QString theirs = root.filePath(u"theirs"_s);
    QVERIFY(QDir().mkpath(theirs));
    QVERIFY(::chmod(QFile::encodeName(theirs).constData(), 0777) == 0);
    if (!test::giveAway(theirs))
        QSKIP("another user's folder needs root to make");
    const Status taken = makeOwnFolder(theirs);
    QVERIFY(!taken);
    QVERIFY2(taken.error().message.contains(u"другому пользователю"_s),
             qPrintable(taken.error().message));
    QCOMPARE(modeOf(theirs), 0777u);
}

// The user's runtime folder when it is sound, else the cache folder; never a shared one.
void TestHostileFiles::userFolderIsTheUsersOwn()
{
    QTemporaryDir root;
    const QString runtimeDir = root.filePath(u"run"_s);
    const QString cache = root.filePath(u"cache"_s);
    QVERIFY(QDir().mkpath(runtimeDir));
    QVERIFY(::chmod(QFile::encodeName(runtimeDir).constData(), 0700) == 0);
    {
        EnvironmentValue run("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir));
        EnvironmentValue cached("XDG_CACHE_HOME", QFile::encodeName(cache));
        QCOMPARE(userFolder(u"xl"_s), runtimeDir + u"/zemor-xl"_s);
        // A runtime folder others can reach is not the user's own.
        QVERIFY(::chmod(QFile::encodeName(runtimeDir).constData(), 0755) == 0);
        QCOMPARE(userFolder(u"xl"_s), cache + u"/zemor-xl"_s);
    }
    {
        EnvironmentValue run("XDG_RUNTIME_DIR", QByteArray());
        EnvironmentValue cached("XDG_CACHE_HOME", QByteArray());
        EnvironmentValue home("HOME", QFile::encodeName(root.path()));
        QCOMPARE(userFolder(u"xl"_s), root.filePath(u".cache/zemor-xl"_s));
    }
    {
        EnvironmentValue run("XDG_RUNTIME_DIR", QByteArray());
        EnvironmentValue cached("XDG_CACHE_HOME", QByteArray());
        EnvironmentValue home("HOME", QByteArray());
        const QString fallback = userFolder(u"xl"_s);
        QVERIFY2(fallback.endsWith(u"/zemor-xl-"_s + QString::number(::geteuid())),
                 qPrintable(fallback));
    }
}

void TestHostileFiles::clearingWorkFilesTakesOnlyOurOwn()
{
    QTemporaryDir root;
    const QString folder = root.filePath(u"xl"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString victim = root.filePath(u"victim"_s);
    QVERIFY(QDir().mkpath(victim));
    writeFile(victim + u"/1.XL"_s, "victim");
    QVERIFY(QFile::link(victim + u"/1.XL"_s, folder + u"/2.XL"_s));
    QVERIFY(QDir().mkpath(folder + u"/3.XL"_s));
    QVERIFY(test::makeFifo(folder + u"/4.XL"_s));
    writeFile(folder + u"/5.XL"_s, "theirs");
    const bool given = test::giveAway(folder + u"/5.XL"_s);
    writeFile(folder + u"/6.xl"_s, "ours");
    writeFile(folder + u"/7.XL"_s, "kept");
    writeFile(folder + u"/8.XLS"_s, "another ending");

    QVERIFY(removeOwnFiles(folder, u"*.XL"_s, [](const QString &name) { return name == u"7.XL"; }));
    QStringList left =
        QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList expected = {u"2.XL"_s, u"3.XL"_s, u"4.XL"_s, u"5.XL"_s, u"7.XL"_s, u"8.XLS"_s};
    if (!given)
        expected.removeOne(u"5.XL"_s);
    QCOMPARE(left, expected);
    QCOMPARE(readFile(victim + u"/1.XL"_s), QByteArray("victim"));

    // The folder itself a link: refused, nothing behind it touched.
    const QString link = root.filePath(u"link"_s);
    QVERIFY(QFile::link(victim, link));
    const Status viaLink = removeOwnFiles(link, u"*.XL"_s, {});
    QVERIFY(!viaLink);
    QVERIFY2(viaLink.error().message.contains(u"ссылка"_s), qPrintable(viaLink.error().message));
    QCOMPARE(readFile(victim + u"/1.XL"_s), QByteArray("victim"));
}

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "test_hostilefiles.moc"
