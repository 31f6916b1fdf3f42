// The loads in a folder that other people fill: names that read as paths (backslashes, "..", a
// drive, a leading separator), names with control characters or in another code page, and FIFOs
// under the names of the files a load reads. A load reads and moves only files of its own folder,
// each by its own name, and nothing under a name holds it up.

#include "data/ExchangeFile.h"
#include "data/records/ExchangeRecord.h"
#include "exchange/DbfImport.h"
#include "exchange/ExportReports.h"
#include "exchange/Form62CsvImport.h"
#include "exchange/Form62XmlImport.h"
#include "exchange/ImportReports.h"
#include "exchange/OldFormatImport.h"
#include "runtime/fs/DurableFile.h"
#include "runtime/fs/Paths.h"
#include "tests/exchange/ExchangeFixture.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/ScriptedPrompter.h"

#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace zemor;
using namespace zemor::exchange;
using data::ExchangeFormat;
using data::OtchetRecord;
using test::demoYear;
using test::writeExchange;

namespace {

// A stored report record of the demo made the record of another institution.
QByteArray reportRecord(data::DataContext &ctx, qint32 institution)
{
    QByteArray bytes = test::storedReport(ctx, demoYear, 7, 301, 3).value(0);
    OtchetRecord r(bytes);
    r.setCodUch(institution);
    return bytes;
}

// Creates a file under a name given as the system's bytes (names in other code pages are not
// UTF-8) with `content`.
bool plant(const QString &dir, const QByteArray &name, const QByteArray &content)
{
    const QByteArray path = QFile::encodeName(dir) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

// What each load lists: the paths it will read.
enum class Load { Exchange, OldFormat, Dbase, Csv };

QStringList listedPaths(Load load, data::DataContext &ctx, const QString &folder)
{
    QStringList paths;
    test::ScriptedPrompter prompter;
    switch (load) {
    case Load::Exchange:
        if (const auto scan = ImportReports::scan(folder, false)) {
            paths = scan->files;
            for (const ImportEntry &e : scan->entries)
                paths.append(e.path);
        }
        break;
    case Load::OldFormat:
        if (const auto files = OldFormatImport(ctx, prompter, demoYear).files(folder)) {
            for (const OldFile &f : *files)
                paths.append(f.path);
        }
        break;
    case Load::Dbase:
        if (const auto files = DbfImport::scan(folder)) {
            for (const DbfFile &f : *files)
                paths.append(f.path);
        }
        break;
    case Load::Csv:
        if (const auto files = Form62CsvImport(ctx, prompter, demoYear).scan(folder)) {
            for (const CsvFile &f : *files)
                paths.append(f.path);
        }
        break;
    }
    paths.removeDuplicates();
    return paths;
}

// The line that names `name` among refused files, as the load's window shows it.
QString refusedLine(const QList<RefusedFile> &refused, const QString &name)
{
    for (const RefusedFile &f : refused) {
        if (f.name == name)
            return f.name + u' ' + f.reason;
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Load)

class TestHostileNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void backslashNameNeverReachesOutside();
    void oldFormatNameWithBackslashReadsNoSubfolder();
    void listedNamesAreJoinedAsOneName_data();
    void listedNamesAreJoinedAsOneName();
    void fifosHoldNoLoadUp();
    void linksAreRefusedByName();
    void caseTwinIsReadOnlyAsItself();
    void movedFilesNeverFollowALink();
    void xmlMoveStaysInItsFolder();

private:
    std::unique_ptr<test::WorkDir> m_work;
};

void TestHostileNames::initTestCase()
{
    m_work = std::make_unique<test::WorkDir>(true);
}

// An empty file named "x\..\..\outside\thesis.dat" in the import folder, and a real exchange
// file at "outside/thesis.dat": the scan offers nothing of the outside file, names the odd file
// as not loaded, and moving the scanned files leaves the outside file where it is.
void TestHostileNames::backslashNameNeverReachesOutside()
{
    data::DataContext ctx;
    m_work->makeDir(u"a/in"_qs);
    m_work->makeDir(u"a/outside"_qs);
    const QString thesis = m_work->filePath(u"a/outside/thesis.dat"_qs);
    QVERIFY(writeExchange(thesis, {reportRecord(ctx, 9001)}));
    const QByteArray before = test::readBytes(thesis);
    const QByteArray hostile = R"(x\..\..\outside\thesis.dat)";
    QVERIFY(plant(m_work->filePath(u"a/in"_qs), hostile, {}));

    const auto scan = ImportReports::scan(m_work->filePath(u"a/in"_qs), false);
    QVERIFY(scan);
    QVERIFY(scan->entries.isEmpty());
    QVERIFY(scan->files.isEmpty());
    QCOMPARE(scan->refused.size(), 1);
    QCOMPARE(scan->refused[0].name, QString::fromLatin1(hostile));
    QVERIFY2(scan->refused[0].reason.contains(u'\\'), qPrintable(scan->refused[0].reason));

    const MoveOutcome moved = ImportReports::moveFiles(scan->files);
    QVERIFY(moved.moved.isEmpty());
    QCOMPARE(test::readBytes(thesis), before);
    QVERIFY(!QFileInfo::exists(m_work->filePath(u"impfile/thesis.dat"_qs)));
}

// "W0007\03.dat" is an old-format name by its characters; read as a path it would be the file
// "03.dat" of the folder "W0007".
void TestHostileNames::oldFormatNameWithBackslashReadsNoSubfolder()
{
    data::DataContext ctx;
    m_work->makeDir(u"b/old/W0007"_qs);
    QVERIFY(writeExchange(m_work->filePath(u"b/old/W0007/03.dat"_qs), {reportRecord(ctx, 9002)}, 7,
                          ExchangeFormat::Old));
    QVERIFY(plant(m_work->filePath(u"b/old"_qs), R"(W0007\03.dat)", {}));
    test::ScriptedPrompter prompter;
    OldFormatImport importer(ctx, prompter, demoYear);
    const auto files = importer.files(m_work->filePath(u"b/old"_qs));
    QVERIFY(files);
    QVERIFY(files->isEmpty());
    const auto found = importer.institutions(*files);
    QVERIFY(found);
    QVERIFY(found->institutions.isEmpty());
}

void TestHostileNames::listedNamesAreJoinedAsOneName_data()
{
    QTest::addColumn<Load>("load");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QByteArray>("stem"); // the name before its ending, as the system's bytes
    QTest::addColumn<bool>("usable");

    const struct
    {
        const char *what;
        QByteArray stem;
        bool usable;
    } names[] = {
        {"backslashes and ..", R"(x\..\..\outside\u501)", false},
        {"a sub-folder", R"(sub\u501)", false},
        {"a leading backslash", R"(\tmp\u501)", false},
        {"a drive", R"(C:\u501)", false},
        {"dots", "..u501", true},
        {"a tab and a line break", "u50\t1\n", true},
        {"Windows-1251", "\xcf\xf0\xe8\xec\xe5\xf0", true}, // "Пример"
        {"DOS 866", "\x8f\xe0\xa8\xac\xa5\xe0", true},      // "Пример"
        {"a leading blank", " u501", true},
    };
    const struct
    {
        const char *what;
        Load load;
        const char *ending;
    } loads[] = {{"exchange", Load::Exchange, ".dat"},
                 {"old format", Load::OldFormat, ".dat"},
                 {"dBase", Load::Dbase, ".dBF"},
                 {"CSV", Load::Csv, ".csv"}};
    for (const auto &l : loads) {
        for (const auto &n : names) {
            // Old-format names are eight characters with a form and a period in them.
            const QByteArray stem = l.load == Load::OldFormat
                                        ? (n.usable ? QByteArray("W0007") + n.stem.left(1) + "03"
                                                    : QByteArray("W0007") + "\\" + "03")
                                        : n.stem;
            QTest::addRow("%s, %s", l.what, n.what)
                << l.load << QString::fromLatin1(l.ending) << stem << n.usable;
        }
    }
}

// Every path a load lists for reading is its folder and one listed name, byte for byte: a name
// that would read as a path is not listed, and no other file is read in its place.
void TestHostileNames::listedNamesAreJoinedAsOneName()
{
    QFETCH(Load, load);
    QFETCH(QString, ending);
    QFETCH(QByteArray, stem);
    QFETCH(bool, usable);

    data::DataContext ctx;
    QTemporaryDir root;
    const QString folder = root.filePath(u"in"_qs);
    QVERIFY(QDir().mkpath(folder + u"/sub"_qs));
    QVERIFY(QDir().mkpath(root.filePath(u"outside"_qs)));
    QVERIFY(QDir().mkpath(folder + u"/W0007"_qs));
    // Where the odd names would lead when read as paths: files the load would take.
    QByteArray bait = "bait";
    if (load == Load::Exchange || load == Load::OldFormat) {
        const QString made = root.filePath(u"bait.dat"_qs);
        QVERIFY(
            writeExchange(made, {reportRecord(ctx, 9004)}, 7,
                          load == Load::Exchange ? ExchangeFormat::Current : ExchangeFormat::Old));
        bait = test::readBytes(made);
        QVERIFY(QFile::remove(made));
    }
    for (const QString &at :
         {root.filePath(u"outside/u501"_qs), folder + u"/sub/u501"_qs, folder + u"/W0007/03"_qs})
        QVERIFY(plant(QFileInfo(at + ending).absolutePath(),
                      QFile::encodeName(QFileInfo(at + ending).fileName()), bait));
    // The exchange scan keeps only files with records in them.
    QByteArray content;
    if (load == Load::Exchange) {
        const QString made = root.filePath(u"made.dat"_qs);
        QVERIFY(writeExchange(made, {reportRecord(ctx, 9003)}));
        content = test::readBytes(made);
    }
    const QByteArray name = stem + ending.toLatin1();
    QVERIFY(plant(folder, name, content));

    const QStringList paths = listedPaths(load, ctx, folder);
    const QString exact = runtime::fs::decodeName(QFile::encodeName(folder) + '/' + name);
    const auto read = [](const QString &path) {
        return runtime::fs::readWholeFile(path).value_or(QByteArray("<unread>"));
    };
    if (usable) {
        QVERIFY2(paths.contains(exact), qPrintable(paths.join(u", ")));
        QCOMPARE(runtime::fs::encodeName(exact), QFile::encodeName(folder) + '/' + name);
        QCOMPARE(read(exact), content);
    }
    for (const QString &path : paths) {
        QCOMPARE(runtime::fs::folderOf(path), folder);
        QVERIFY2(runtime::fs::entryNameFault(path.mid(folder.size() + 1)).isEmpty(),
                 qPrintable(path));
        QVERIFY2(read(path) != bait, qPrintable(path));
    }
    runtime::fs::removeTree(root.path()); // by the system's bytes, as the names were made
}

// A FIFO under a name each load reads: every load goes on past it, the exchange scan and the
// dBase scan naming it as not read.
void TestHostileNames::fifosHoldNoLoadUp()
{
    data::DataContext ctx;
    QTemporaryDir root;
    const QString folder = root.filePath(u"in"_qs);
    QVERIFY(QDir().mkpath(folder));
    const QStringList fifos = {folder + u"/u501.dat"_qs, folder + u"/W0007x03.dat"_qs,
                               folder + u"/u501012025.dBF"_qs, folder + u"/301_1000.csv"_qs,
                               folder + u"/f.xml"_qs};
    for (const QString &fifo : fifos)
        QVERIFY(test::makeFifo(fifo));

    std::optional<ImportScan> scan;
    QVERIFY(test::endsWithoutWaiting(fifos, [&] {
        if (auto s = ImportReports::scan(folder, false))
            scan = std::move(*s);
    }));
    QVERIFY(scan);
    QCOMPARE(scan->refused.size(), 2); // u501.dat and W0007x03.dat
    for (const RefusedFile &r : scan->refused)
        QVERIFY2(r.reason.contains(u"не обычный файл"_qs), qPrintable(r.reason));

    test::ScriptedPrompter prompter;
    OldFormatImport old(ctx, prompter, demoYear);
    QVERIFY(test::endsWithoutWaiting(fifos, [&] {
        if (const auto files = old.files(folder))
            (void)old.institutions(*files);
    }));

    QList<DbfFile> dbf;
    QVERIFY(test::endsWithoutWaiting(fifos, [&] {
        if (auto files = DbfImport::scan(folder))
            dbf = *files;
    }));
    QCOMPARE(dbf.size(), 1);
    QVERIFY2(dbf[0].reason.contains(u"не обычный файл"_qs), qPrintable(dbf[0].reason));

    CsvLoad csv;
    QVERIFY(test::endsWithoutWaiting(fifos, [&] {
        Form62CsvImport importer(ctx, prompter, demoYear);
        if (auto files = importer.scan(folder))
            csv = importer.loadFiles(folder, *files);
    }));
    QVERIFY2(csv.messages.join(u'|').contains(u"не обычный файл"_qs),
             qPrintable(csv.messages.join(u'|')));

    runtime::Result<XmlScan> xml = std::unexpected(runtime::Error{});
    QVERIFY(test::endsWithoutWaiting(fifos, [&] { xml = Form62XmlImport::parse(fifos.last()); }));
    QVERIFY(!xml);
    QVERIFY2(xml.error().message.contains(u"не обычный файл"_qs), qPrintable(xml.error().message));
}

// Links in the import folder to files elsewhere: every load refuses each of them by name,
// saying it is a link, and reads nothing of the file it leads to.
void TestHostileNames::linksAreRefusedByName()
{
    data::DataContext ctx;
    QTemporaryDir root;
    const QString folder = root.filePath(u"in"_qs);
    const QString outside = root.filePath(u"outside"_qs);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(writeExchange(outside + u"/thesis.dat"_qs, {reportRecord(ctx, 9005)}));
    QVERIFY(
        writeExchange(outside + u"/old.dat"_qs, {reportRecord(ctx, 9005)}, 7, ExchangeFormat::Old));
    QVERIFY(plant(outside, "thesis.dBF", "dbase"));
    QVERIFY(plant(outside, "thesis.csv", "301;1000\n"));
    QVERIFY(plant(outside, "thesis.xml", "<xml/>"));
    const QList<std::pair<QString, QString>> links = {{u"u501.dat"_qs, u"thesis.dat"_qs},
                                                      {u"W0007x03.dat"_qs, u"old.dat"_qs},
                                                      {u"u501012025.dBF"_qs, u"thesis.dBF"_qs},
                                                      {u"301_1000.csv"_qs, u"thesis.csv"_qs},
                                                      {u"f.xml"_qs, u"thesis.xml"_qs}};
    for (const auto &[name, target] : links)
        QVERIFY(QFile::link(u"../outside/"_qs + target, folder + u'/' + name));
    const auto namesLink = [](const QString &text, const QString &name) {
        return text.contains(name) && text.contains(u"ссылка"_qs);
    };

    const auto scan = ImportReports::scan(folder, false);
    QVERIFY(scan);
    QVERIFY(scan->entries.isEmpty());
    QCOMPARE(scan->refused.size(), 2); // u501.dat, W0007x03.dat
    QVERIFY2(namesLink(refusedLine(scan->refused, u"u501.dat"_qs), u"u501.dat"_qs),
             qPrintable(refusedLine(scan->refused, u"u501.dat"_qs)));

    test::ScriptedPrompter prompter;
    OldFormatImport old(ctx, prompter, demoYear);
    const auto oldFiles = old.files(folder);
    QVERIFY(oldFiles && oldFiles->size() == 1);
    const auto oldScan = old.institutions(*oldFiles);
    QVERIFY(oldScan);
    QVERIFY(oldScan->institutions.isEmpty());
    QVERIFY2(namesLink(refusedLine(oldScan->refused, u"W0007x03.dat"_qs), u"W0007x03.dat"_qs),
             qPrintable(refusedLine(oldScan->refused, u"W0007x03.dat"_qs)));

    const auto dbf = DbfImport::scan(folder);
    QVERIFY(dbf && dbf->size() == 1);
    QVERIFY2(namesLink(dbf->first().name + u' ' + dbf->first().reason, u"u501012025.dBF"_qs),
             qPrintable(dbf->first().reason));

    Form62CsvImport importer(ctx, prompter, demoYear);
    auto csvFiles = importer.scan(folder);
    QVERIFY(csvFiles);
    const CsvLoad csv = importer.loadFiles(folder, *csvFiles);
    QVERIFY2(namesLink(csv.messages.join(u'|'), u"301_1000.csv"_qs),
             qPrintable(csv.messages.join(u'|')));

    const auto xml = Form62XmlImport::parse(folder + u"/f.xml"_qs);
    QVERIFY(!xml);
    QVERIFY2(namesLink(xml.error().message, u"f.xml"_qs), qPrintable(xml.error().message));
}

// A file put beside a listed one under its name in another letter case: each is read as it is
// listed, and a listed file that is gone meanwhile is not read through its twin.
void TestHostileNames::caseTwinIsReadOnlyAsItself()
{
    data::DataContext ctx;
    QTemporaryDir root;
    const QString folder = root.filePath(u"in"_qs);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeExchange(folder + u"/u501.dat"_qs, {reportRecord(ctx, 9003)}));
    // Put beside it by name, as another program would (a writer of ours would write the one file
    // that both spellings name).
    const QString made = root.filePath(u"made.dat"_qs);
    QVERIFY(writeExchange(made, {reportRecord(ctx, 9004)}));
    QVERIFY(plant(folder, "U501.DAT", test::readBytes(made)));

    const auto scan = ImportReports::scan(folder, false);
    QVERIFY(scan);
    QMap<qint32, QString> readFrom;
    for (const ImportEntry &e : scan->entries)
        readFrom.insert(e.institution, e.path);
    QCOMPARE(readFrom, (QMap<qint32, QString>{{9003, folder + u"/u501.dat"_qs},
                                              {9004, folder + u"/U501.DAT"_qs}}));

    QVERIFY(QFile::remove(folder + u"/u501.dat"_qs));
    const auto gone = data::ExchangeFile::read(folder + u"/u501.dat"_qs);
    QVERIFY(!gone);
    QCOMPARE(gone.error().code, runtime::ErrorCode::FileNotFound);
}

// The folders the loaded files are moved to and the reports exported into are folders of the
// working folder's own: a link put in their place takes no file out of it, and the move says why
// nothing was moved.
void TestHostileNames::movedFilesNeverFollowALink()
{
    test::WorkDir work;
    QTemporaryDir elsewhere;
    QVERIFY(QFile::link(elsewhere.path(), work.filePath(u"impfile"_qs)));
    work.makeDir(u"import"_qs);
    const QString loaded = work.filePath(u"import/u501.dat"_qs);
    work.writeFile(u"import/u501.dat"_qs, "loaded");

    const MoveOutcome out = ImportReports::moveFiles({loaded});
    QVERIFY(out.moved.isEmpty());
    QCOMPARE(out.failed, QStringList{u"u501.dat"_qs});
    QVERIFY2(out.message().contains(work.filePath(u"impfile"_qs)) &&
                 out.message().contains(u"ссылка"_qs),
             qPrintable(out.message()));
    QVERIFY(QFileInfo::exists(loaded));
    QVERIFY(QDir(elsewhere.path()).isEmpty());

    // The export's folder of the working folder likewise.
    QVERIFY(QFile::link(elsewhere.path(), work.filePath(u"export"_qs)));
    const auto target = ExportReports::target(u"\\export\\"_qs, u"u501.dat"_qs);
    QVERIFY(!target);
    QVERIFY2(target.error().message.contains(u"ссылка"_qs), qPrintable(target.error().message));
}

// The XML load names the moved file after the institution its contents name: whatever that
// text holds, the name is one name of the load's folder.
void TestHostileNames::xmlMoveStaysInItsFolder()
{
    QTemporaryDir root;
    const QString folder = root.filePath(u"in"_qs);
    QVERIFY(QDir().mkpath(folder));
    for (const QString &text :
         {uR"(..\..\outside\thesis)"_qs, u"../outside/thesis"_qs, u"/tmp/thesis"_qs,
          uR"(C:\thesis)"_qs, u"a\tb\nc"_qs, u".."_qs, u"thesis   "_qs}) {
        const QString name = Form62XmlImport::plainFileName(text) + u".xml"_qs;
        QVERIFY2(runtime::fs::entryNameFault(name).isEmpty(), qPrintable(name));
        const auto target = runtime::fs::resolveInside(folder, name);
        QVERIFY2(target, qPrintable(name));
        QCOMPARE(runtime::fs::folderOf(*target), folder);
    }
}

QTEST_GUILESS_MAIN(TestHostileNames)
#include "test_hostilenames.moc"
