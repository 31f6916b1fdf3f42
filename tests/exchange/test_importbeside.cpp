// A load of exchange files in another process: report entry in this process beside a load whose
// writes are slowed as on a slow shared folder or that waits at its question, loads killed at
// random moments, and holders of a report's marker killed while they hold it.
//
// The child is this program run again:
//  - "--load <working directory> <folder>" scans the folder, loads every entry of every
//    institution answering "ДА" to every question, moves the files into "impfile" and writes
//    "loaded <reports>" (after "loading" when it starts). With ZEMOR_ASK_WAIT set it writes
//    "asking" at the question whether to replace a report and answers only when a line comes
//    in on its input;
//  - "--hold <working directory> <institution> <entry|load>[+program]" takes the marker of the
//    report of form 7 of that institution as report entry or a load does (and with "+program"
//    starts a program that outlives it, writing "started <pid>"), writes "held" and waits until
//    it is killed.

#include "data/records/OtchetRecord.h"
#include "entry/ReportMarker.h"
#include "entry/ReportReader.h"
#include "entry/ReportSession.h"
#include "entry/ReportStore.h"
#include "exchange/ImportReports.h"
#include "runtime/core/Prompter.h"
#include "tests/exchange/ExchangeFixture.h"
#include "tests/support/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace zemor;
using namespace zemor::exchange;
using data::OtchetRecord;
using test::demoYear;
using test::writeExchange;

namespace {

constexpr qint64 form = 7;
constexpr qint32 period = 3;

class YesPrompter : public runtime::Prompter
{
public:
    int message(const QString &text, const QString &, const QString &, runtime::MessageIcon,
                int) override
    {
        if (qEnvironmentVariableIsSet("ZEMOR_ASK_WAIT") && text.contains(u"УДАЛИТЬ"_qs)) {
            std::printf("asking\n");
            std::fflush(stdout);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return 2;
        }
        return 1;
    }
    void beep() override {}
};

int loadInChild(const QString &workDir, const QString &folder)
{
    runtime::fs::setWorkDir(workDir);
    auto scan = ImportReports::scan(folder, false);
    if (!scan)
        return 2;
    data::DataContext ctx;
    YesPrompter yes;
    ImportReports importer(ctx, yes, demoYear);
    if (!importer.name(*scan))
        return 3;
    for (ImportEntry &e : scan->entries)
        e.mark = ImportEntry::Marked;
    std::printf("loading\n");
    std::fflush(stdout);
    const ImportOutcome out = importer.loadAll(scan->entries, scan->institutions);
    (void)ImportReports::moveFiles(scan->files, out.inUse + out.notLoaded);
    std::printf("loaded %d\n", out.reportsLoaded);
    std::fflush(stdout);
    return 0;
}

int holdInChild(const QString &workDir, qint32 institution, const QString &kind)
{
    runtime::fs::setWorkDir(workDir);
    data::DataContext ctx;
    entry::ReportMarker marker(ctx, demoYear, institution, form,
                               kind.startsWith(u"load"_qs) ? entry::ReportMarker::Holder::Load
                                                           : entry::ReportMarker::Holder::Entry);
    const auto taken = marker.take();
    if (!taken || *taken != entry::ReportMarker::Take::Taken)
        return 4;
    // A program started meanwhile (a spreadsheet, say) outlives the holder.
    qint64 started = 0;
    if (kind.endsWith(u"+program"_qs) &&
        !QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("600")}, {}, &started))
        return 5;
    if (started != 0)
        std::printf("started %lld\n", started);
    std::printf("held\n");
    std::fflush(stdout);
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
    }
    return 0;
}

// The load of every file of `folder` in this process, as the child does it.
ImportOutcome loadHere(data::DataContext &ctx, const QString &folder)
{
    auto scan = ImportReports::scan(folder, false);
    if (!scan)
        return {};
    YesPrompter yes;
    ImportReports importer(ctx, yes, demoYear);
    if (!importer.name(*scan))
        return {};
    for (ImportEntry &e : scan->entries)
        e.mark = ImportEntry::Marked;
    ImportOutcome out = importer.loadAll(scan->entries, scan->institutions);
    (void)ImportReports::moveFiles(scan->files, out.inUse + out.notLoaded);
    return out;
}

// `rows` records of (institution, month 3) of form 7, made from a stored record of the demo,
// every value of the first column `value`.
QList<QByteArray> reportRows(data::DataContext &ctx, qint32 institution, int rows, qint64 value)
{
    const QByteArrayList stored = test::storedRecords(
        ctx, demoYear, form, [](const OtchetRecord &r) { return r.codUch() == 301; });
    QList<QByteArray> out;
    for (int row = 1; row <= rows; ++row) {
        QByteArray bytes = stored.value(0);
        OtchetRecord r(bytes);
        r.setCodUch(institution);
        r.setMes(period);
        r.setUnicodStr(qint16(row));
        (void)r.setData(1, runtime::Decimal::fromUnits(value, 0));
        out.append(bytes);
    }
    std::sort(out.begin(), out.end());
    return out;
}

QByteArrayList stored(data::DataContext &ctx, qint32 institution)
{
    return test::storedRecords(ctx, demoYear, form, [&](const OtchetRecord &r) {
        return r.codUch() == institution && r.mes() == period;
    });
}

// The load as a child process, its writes to files whose path holds `slowed` slowed by `ms`.
struct Child
{
    QProcess process;

    void start(const QString &workDir, const QString &folder, const QString &slowed, int ms,
               bool askWait = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (askWait)
            env.insert(QStringLiteral("ZEMOR_ASK_WAIT"), QStringLiteral("1"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SLOW_WRITES));
        // Under the address sanitizer the preloaded library stands before the sanitizer's own.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + u':') +
                                                       QStringLiteral("verify_asan_link_order=0"));
        env.insert(QStringLiteral("ZEMOR_SLOW_WRITES"), slowed);
        env.insert(QStringLiteral("ZEMOR_SLOW_MS"), QString::number(ms));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--load"), workDir, folder});
    }
    void hold(const QString &workDir, qint32 institution, const QString &kind)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--hold"), workDir, QString::number(institution), kind});
    }
    void kill()
    {
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(20000);
    }
    QByteArray line(int timeoutMs = 60000)
    {
        while (!process.canReadLine()) {
            if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(timeoutMs))
                return process.canReadLine() ? process.readLine().trimmed() : QByteArray();
        }
        return process.readLine().trimmed();
    }
};

} // namespace

class TestImportBeside : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryBesideASlowLoadIsToldTheReportIsInUse();
    void entryBesideALoadAtItsQuestion();
    void killedHolderLeavesAStaleMarker_data();
    void killedHolderLeavesAStaleMarker();
    void killedLoadsLeaveEveryReportWhole();
};

namespace {

using entry::ReportMarker;
using entry::ReportSession;

const QString staleQuestion =
    u"Если был сбой-зайдите в меню \"Помощь\" и восстановите все ключи|Если Вы уверены, |что "
    u"oтчет не занят другим пользователем нажмите продолжить."_qs;

bool markerOn(data::DataContext &ctx, qint32 institution)
{
    const auto e = ReportMarker(ctx, demoYear, institution, form).exists();
    return !e || *e;
}

// Report entry opening the report as a person who presses "&Продолжить" whenever it is offered
// (or "&Выход" with `answer` 1); what it was told is in `prompter`.
runtime::Result<ReportSession::Opening> openInEntry(ReportSession &session,
                                                    test::ScriptedPrompter &prompter,
                                                    qint32 institution, int answer = 2)
{
    prompter.fallback = answer;
    return session.open({demoYear, form, institution, 0, data::PeriodKind::Year, period});
}

} // namespace

// Report entry opens the report again and again while a load replaces it, ready to press
// "&Продолжить" whenever it is offered: it never is, and whenever entry gets the report, it reads
// it and saves what it read. Whatever the timing, the report ends up wholly as the load wrote it
// (the load said so) and entry was told the report is being loaded meanwhile.
void TestImportBeside::entryBesideASlowLoadIsToldTheReportIsInUse()
{
    test::WorkDir work(true);
    data::DataContext ctx;
    work.makeDir(u"in"_qs);
    const QList<QByteArray> fresh = reportRows(ctx, 301, 120, 777);
    QVERIFY(writeExchange(work.filePath(u"in/r.dat"_qs), fresh));
    const QByteArrayList old = stored(ctx, 301);
    QVERIFY(!old.isEmpty() && old != QByteArrayList(fresh));

    Child child;
    child.start(work.path(), work.filePath(u"in"_qs), u"F0007"_qs, 20);
    QCOMPARE(child.line(), QByteArray("loading"));
    // Report entry comes once the load holds the report, however long its checks took: before
    // that, entry would simply have the report first and the load would be the one told.
    const entry::ReportIdentity id{demoYear, form, 301, 0, data::PeriodKind::Year, period};
    for (;;) {
        const auto held = ReportMarker(ctx, demoYear, 301, form).exists();
        QVERIFY(held);
        if (*held)
            break;
        QVERIFY2(child.process.state() != QProcess::NotRunning,
                 "the load ended before it was seen holding the report");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int toldInUse = 0;
    int saved = 0;
    while (child.process.state() != QProcess::NotRunning) {
        test::ScriptedPrompter prompter;
        ReportSession session(ctx, &prompter);
        const auto opened = openInEntry(session, prompter, 301);
        QVERIFY(opened);
        for (const auto &m : prompter.messages)
            QVERIFY2(!m.buttons.contains(u"Продолжить"_qs), qPrintable(m.text));
        if (*opened == ReportSession::Opening::Refused) {
            QCOMPARE(prompter.messages.size(), 1);
            // The load keeps a second byte to say who it is, taken just after the first.
            QVERIFY2(
                prompter.lastText() == ReportSession::inUseNowText(ReportMarker::Holder::Load) ||
                    prompter.lastText() == ReportSession::inUseNowText(ReportMarker::Holder::Entry),
                qPrintable(prompter.lastText()));
            ++toldInUse;
            child.process.waitForFinished(10);
            continue;
        }
        QVERIFY(prompter.messages.isEmpty());
        const auto rows = entry::ReportReader(ctx).report(demoYear, form, period, 301);
        QVERIFY(rows);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        QVERIFY(entry::ReportStore(ctx, id).replace(*rows));
        ++saved;
        QVERIFY(session.close());
        child.process.waitForFinished(20);
    }
    QCOMPARE(child.line(), QByteArray("loaded 1"));
    qInfo("entry told in use %d times, saved %d times", toldInUse, saved);
    QVERIFY(toldInUse > 0);
    // Entry's saves write the rows it read; a save of the old report after the load would leave
    // the old row numbers and values.
    const QByteArrayList now = stored(ctx, 301);
    QCOMPARE(now.size(), fresh.size());
    for (QByteArray bytes : now) {
        const OtchetRecord r(bytes);
        QCOMPARE(r.data(1).toInt64(), qint64(777));
    }
    if (saved == 0)
        QCOMPARE(now, QByteArrayList(fresh));
    QVERIFY(!markerOn(ctx, 301));
}

// A load in another program waits at "УДАЛИТЬ старый ОТЧЕТ ?": report entry is refused without
// "&Продолжить", the load answered goes on and writes its report whole, and afterwards entry
// opens the report and holds it through a load that ends (its marker stays, the load names the
// report in use).
void TestImportBeside::entryBesideALoadAtItsQuestion()
{
    test::WorkDir work(true);
    data::DataContext ctx;
    work.makeDir(u"in"_qs);
    const QList<QByteArray> fresh = reportRows(ctx, 301, 71, 888);
    QVERIFY(writeExchange(work.filePath(u"in/r.dat"_qs), fresh));

    Child child;
    child.start(work.path(), work.filePath(u"in"_qs), QString(), 0, true);
    QCOMPARE(child.line(), QByteArray("loading"));
    QCOMPARE(child.line(), QByteArray("asking"));
    {
        test::ScriptedPrompter prompter;
        ReportSession session(ctx, &prompter);
        QCOMPARE(openInEntry(session, prompter, 301), ReportSession::Opening::Refused);
        QCOMPARE(prompter.texts(),
                 QStringList{ReportSession::inUseNowText(ReportMarker::Holder::Load)});
    }
    child.process.write("\n");
    QCOMPARE(child.line(), QByteArray("loaded 1"));
    QVERIFY(child.process.waitForFinished(20000));
    QCOMPARE(stored(ctx, 301), QByteArrayList(fresh));
    QVERIFY(!markerOn(ctx, 301));

    test::ScriptedPrompter prompter;
    ReportSession session(ctx, &prompter);
    QCOMPARE(openInEntry(session, prompter, 301), ReportSession::Opening::Opened);
    QVERIFY(prompter.messages.isEmpty());
    work.makeDir(u"again"_qs);
    QVERIFY(writeExchange(work.filePath(u"again/r.dat"_qs), reportRows(ctx, 301, 5, 1)));
    const ImportOutcome again = loadHere(ctx, work.filePath(u"again"_qs));
    QCOMPARE(again.reportsLoaded, 0);
    QCOMPARE(again.lines.value(0).count, ImportReports::inUseText());
    QVERIFY(QFile::exists(work.filePath(u"again/r.dat"_qs)));
    QCOMPARE(stored(ctx, 301), QByteArrayList(fresh));
    // The load's end left entry's marker: another window is still refused.
    QVERIFY(markerOn(ctx, 301));
    {
        test::ScriptedPrompter other;
        ReportSession beside(ctx, &other);
        QCOMPARE(openInEntry(beside, other, 301), ReportSession::Opening::Refused);
        QCOMPARE(other.texts(),
                 QStringList{ReportSession::inUseNowText(ReportMarker::Holder::Entry)});
    }
    QVERIFY(session.close());
    QVERIFY(!markerOn(ctx, 301));
}

void TestImportBeside::killedHolderLeavesAStaleMarker_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("report entry") << u"entry"_qs;
    QTest::newRow("a load") << u"load"_qs;
    QTest::newRow("report entry that started a program") << u"entry+program"_qs;
}

// A program holding the marker of a report is killed: while it ran, entry was refused and a load
// named the report "занят"; after it, entry asks whether to go on (the crash its question speaks
// of) and a load takes the report over without asking.
void TestImportBeside::killedHolderLeavesAStaleMarker()
{
    QFETCH(QString, kind);
    test::WorkDir work(true);
    data::DataContext ctx;
    work.makeDir(u"in"_qs);
    const QString file = work.filePath(u"in/r.dat"_qs);
    const QList<QByteArray> fresh = reportRows(ctx, 301, 10, 555);
    QVERIFY(writeExchange(file, fresh));
    const QByteArrayList old = stored(ctx, 301);

    Child holder;
    holder.hold(work.path(), 301, kind);
    QByteArray said = holder.line();
    pid_t program = 0;
    if (said.startsWith("started ")) {
        program = pid_t(said.mid(8).toLongLong());
        said = holder.line();
    }
    const auto endProgram = qScopeGuard([program] {
        if (program > 0)
            ::kill(program, SIGKILL);
    });
    QCOMPARE(said, QByteArray("held"));
    {
        test::ScriptedPrompter prompter;
        ReportSession session(ctx, &prompter);
        QCOMPARE(openInEntry(session, prompter, 301), ReportSession::Opening::Refused);
        QCOMPARE(prompter.texts(), QStringList{ReportSession::inUseNowText(
                                       kind.startsWith(u"load"_qs) ? ReportMarker::Holder::Load
                                                                   : ReportMarker::Holder::Entry)});
    }
    const ImportOutcome busy = loadHere(ctx, work.filePath(u"in"_qs));
    QCOMPARE(busy.lines.value(0).count, ImportReports::inUseText());
    QCOMPARE(stored(ctx, 301), old);

    holder.kill();
    QVERIFY(program == 0 || ::kill(program, 0) == 0); // the program it started still runs
    QVERIFY(markerOn(ctx, 301));
    {
        test::ScriptedPrompter prompter;
        ReportSession session(ctx, &prompter);
        QCOMPARE(openInEntry(session, prompter, 301, 1), ReportSession::Opening::Refused);
        QCOMPARE(prompter.texts(), QStringList{staleQuestion});
        QCOMPARE(prompter.messages[0].buttons, u"&Выход|&Продолжить"_qs);
    }
    QVERIFY(markerOn(ctx, 301));
    const ImportOutcome taken = loadHere(ctx, work.filePath(u"in"_qs));
    QCOMPARE(taken.reportsLoaded, 1);
    QVERIFY(taken.inUse.isEmpty() && taken.messages.isEmpty());
    QCOMPARE(stored(ctx, 301), QByteArrayList(fresh));
    QVERIFY(!markerOn(ctx, 301));

    // "&Продолжить" over the marker of a killed holder opens the report, which is entry's then.
    Child again;
    again.hold(work.path(), 301, u"entry"_qs);
    QCOMPARE(again.line(), QByteArray("held"));
    again.kill();
    test::ScriptedPrompter prompter;
    ReportSession session(ctx, &prompter);
    QCOMPARE(openInEntry(session, prompter, 301), ReportSession::Opening::Opened);
    QCOMPARE(prompter.texts(), QStringList{staleQuestion});
    QVERIFY(!session.entryRows().isEmpty());
    QVERIFY(writeExchange(file, reportRows(ctx, 301, 3, 1)));
    const ImportOutcome refused = loadHere(ctx, work.filePath(u"in"_qs));
    QCOMPARE(refused.lines.value(0).count, ImportReports::inUseText());
    QCOMPARE(stored(ctx, 301), QByteArrayList(fresh));
    QVERIFY(session.close());
    QVERIFY(!markerOn(ctx, 301));
}

// A load of 3 files of 20 reports each (one of them replacing a stored report) killed at random
// moments: each report is wholly as before or wholly as the file holds it, the data file opens
// and reads, and each exchange file is in its folder or in "impfile".
void TestImportBeside::killedLoadsLeaveEveryReportWhole()
{
    test::WorkDir work(true);
    data::DataContext ctx;
    QList<qint32> institutions = {301};
    for (int i = 0; i < 59; ++i)
        institutions.append(6000 + i);
    QRandomGenerator random(20261211);
    qint64 fullRun = 0;
    for (int round = 0; round < 8; ++round) {
        const QString folder = u"in%1"_qs.arg(round);
        work.makeDir(folder);
        QHash<qint32, QByteArrayList> before;
        QHash<qint32, QByteArrayList> fresh;
        for (int f = 0; f < 3; ++f) {
            QList<QByteArray> records;
            for (int i = f * 20; i < f * 20 + 20; ++i) {
                const qint32 code = institutions[i];
                before.insert(code, stored(ctx, code));
                const QList<QByteArray> rows = reportRows(ctx, code, 30, 1000 + round);
                fresh.insert(code, QByteArrayList(rows));
                records += rows;
            }
            QVERIFY(writeExchange(work.filePath(u"%1/f%2.dat"_qs.arg(folder).arg(f)), records));
        }

        Child child;
        QElapsedTimer clock;
        child.start(work.path(), work.filePath(folder), u"F0007"_qs, 1);
        QCOMPARE(child.line(), QByteArray("loading"));
        clock.start();
        if (round == 0) { // the whole load, to know how long one takes
            QCOMPARE(child.line(), QByteArray("loaded 60"));
            fullRun = clock.elapsed();
        } else {
            const qint64 at = random.bounded(qint64(1), std::max<qint64>(2, fullRun));
            while (clock.elapsed() < at && child.process.state() != QProcess::NotRunning)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::kill(static_cast<pid_t>(child.process.processId()), SIGKILL);
        }
        QVERIFY(child.process.waitForFinished(20000));

        int whole = 0;
        for (qint32 code : institutions) {
            const QByteArrayList now = stored(ctx, code);
            QVERIFY2(now == before.value(code) || now == fresh.value(code),
                     qPrintable(u"round %1, institution %2: %3 records"_qs.arg(round).arg(code).arg(
                         now.size())));
            whole += now == fresh.value(code);
        }
        if (round == 0)
            QCOMPARE(whole, 60);
        for (int f = 0; f < 3; ++f) {
            const QString name = u"f%1.dat"_qs.arg(f);
            QVERIFY(QFile::exists(work.filePath(folder + u"/"_qs + name)) !=
                    QFile::exists(work.filePath(u"impfile/"_qs + name)));
        }
        // The same load again, of the files left in the folder, loads every report: the
        // markers the killed load left are stale, and a file moved was loaded whole.
        const ImportOutcome again = loadHere(ctx, work.filePath(folder));
        QVERIFY2(again.inUse.isEmpty() && again.notLoaded.isEmpty() && !again.failed,
                 qPrintable(again.messages.join(u'|')));
        for (qint32 code : institutions) {
            QVERIFY2(stored(ctx, code) == fresh.value(code),
                     qPrintable(u"round %1, institution %2 after the second load"_qs.arg(round).arg(
                         code)));
            QVERIFY(!markerOn(ctx, code));
        }
        for (int f = 0; f < 3; ++f) {
            const QString name = u"f%1.dat"_qs.arg(f);
            QVERIFY(!QFile::exists(work.filePath(folder + u"/"_qs + name)));
            QFile::remove(work.filePath(u"impfile/"_qs + name));
            QFile::remove(work.filePath(u"impfile/"_qs + ImportReports::secondName(name)));
        }
        qInfo("round %d: %d of 60 reports new", round, whole);
    }
}

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--hold") == 0) {
        QCoreApplication app(argc, argv);
        return holdInChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
                           QString::fromLocal8Bit(argv[4]));
    }
    if (argc == 4 && std::strcmp(argv[1], "--load") == 0) {
        QCoreApplication app(argc, argv);
        return loadInChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestImportBeside test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_importbeside.moc"
