// A district's year loaded through the load window, on the offscreen platform. Ours is the
// window's own code from the press of "Загрузить отмеченные отчеты" to its result list shown:
// the control run, the load under the progress window, the result and entry lists filled and
// painted, and "ГОТОВО" answered. The baseline is the same load through the library alone: the
// control run and the load of every marked report for every institution, nothing shown.
//
//   bench_importwindow --report [--institutions=N]
//     exchange import window: a district file of N (1,000) institutions x 12 months of a monthly
//       form (12,000 reports, 48,000 records), every entry marked ("Отметить все"), loaded
//       for "все ЛПУ" into the demo working directory's data file of the form
//   bench_importwindow --make <folder> [--institutions=N]
//     writes the demo working directory with the district's institutions into <folder>, and
//     the district file into its folder "district", to load by hand; prints nothing else
//
// Each side of the line is timed as bench/support/BenchMain.h's race() does; before each round
// the data file is put back as the demo wrote it and the folder is scanned and named again,
// untimed.

#include "bench/support/BenchMain.h"
#include "bench/support/DistrictFile.h"
#include "bench/support/Offscreen.h"
#include "data/DataContext.h"
#include "data/FileNames.h"
#include "exchange/ImportReports.h"
#include "exchange/ui/ImportWindows.h"
#include "runtime/core/Prompter.h"
#include "runtime/fs/Paths.h"
#include "runtime/ui/Controls.h"
#include "shell/AppState.h"
#include "tools/DemoBuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <optional>

using namespace zemor;
using namespace zemor::bench;

namespace {

constexpr int year = 2025;

void must(const runtime::Status &s, const char *what)
{
    if (!s) {
        std::fprintf(stderr, "%s: %s %s\n", what, qPrintable(s.error().message),
                     qPrintable(s.error().where));
        std::exit(1);
    }
}

// Answers every question with its first button and keeps the texts it was shown.
class AnsweringPrompter : public runtime::Prompter
{
public:
    int message(const QString &text, const QString &, const QString &, runtime::MessageIcon,
                int) override
    {
        said.append(text);
        return 1;
    }
    void beep() override {}
    QStringList said;
};

class NoFolder : public exchange::ui::DirectoryChooser
{
public:
    QString choose(QWidget *) override { return {}; }
};

// The demo working directory in `root` with the district's institutions, and the district file
// in its folder "district", whose path is returned.
QString makeDistrict(const QString &root, const DistrictShape &shape)
{
    must(tools::DemoBuilder().build(root), "demo");
    runtime::fs::setWorkDir(root);
    must(addDistrictInstitutions(shape), "institutions");
    const QString folder = QDir(root).filePath(QStringLiteral("district"));
    must(runtime::fs::makeDir(folder), "district folder");
    must(
        writeDistrictFile(
            QDir(folder).filePath(QStringLiteral("r1_%1F%2.dat").arg(year).arg(shape.form)), shape),
        "district file");
    return folder;
}

// The folder's entries scanned and named. For the window the files the scan read go with the
// scan, as the frame hands them to the window's own importer; for the library `importer` keeps
// them, and every entry is marked.
exchange::ImportScan scanned(exchange::ImportReports &importer, const QString &folder,
                             bool forWindow)
{
    auto scan = exchange::ImportReports::scan(folder, false);
    if (!scan)
        must(std::unexpected(scan.error()), "scan");
    QList<exchange::ScannedFile> read;
    if (forWindow)
        read = std::move(scan->read);
    scan->read.clear();
    must(importer.name(*scan), "names");
    if (forWindow) {
        scan->read = std::move(read);
    } else {
        for (exchange::ImportEntry &e : scan->entries)
            e.mark = exchange::ImportEntry::Marked;
    }
    return std::move(*scan);
}

// The form's data file as the demo wrote it: put back before each round.
class DataFile
{
public:
    explicit DataFile(const QString &path) : m_path(path)
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            m_bytes = f.readAll();
    }
    void restore() const
    {
        QFile::remove(m_path + QStringLiteral("-journal"));
        if (!m_bytes) {
            QFile::remove(m_path);
            return;
        }
        QFile f(m_path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(*m_bytes) < 0)
            std::exit(1);
    }

private:
    QString m_path;
    std::optional<QByteArray> m_bytes;
};

int report(int argc, char **argv)
{
    DistrictShape shape;
    shape.institutions = int(argValue(argc, argv, "institutions", shape.institutions));
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/zemor-bench-XXXXXX")};
    if (!dir.isValid())
        return 1;
    const QString root = dir.filePath(QStringLiteral("work"));
    const QString folder = makeDistrict(root, shape);
    auto dataPath = runtime::fs::resolve(data::FileNames::otchetFileName(year, int(shape.form)));
    if (!dataPath)
        must(std::unexpected(dataPath.error()), "data file name");
    const DataFile dataFile(*dataPath);

    shell::AppState state;
    state.globYear = state.globYearS = state.globYearE = qint16(year);
    NoFolder chooser;
    qint64 oursRows = 0;
    qint64 baseRows = 0;
    int shown = 0;
    bool done = false;

    const Race r = race(
        [&] {
            dataFile.restore();
            data::DataContext ctx;
            AnsweringPrompter prompter;
            const exchange::ui::ExchangeServices services{{state, prompter, nullptr}, chooser};
            exchange::ImportReports namer(ctx, prompter, year);
            exchange::ui::ImportListWindow window(ctx, services, folder,
                                                  scanned(namer, folder, true));
            window.show();
            runtime::ui::findControl<QCheckBox>(&window, u"?CHECK1")->click(); // "Отметить все"
            QCoreApplication::processEvents();
            auto *load = runtime::ui::findControl<QPushButton>(&window, u"?OKBUTTON");
            auto *results = runtime::ui::findControl<QTableView>(&window, u"?LIST2");
            const double took = seconds([&] {
                load->click();
                QCoreApplication::processEvents();
                results->viewport()->repaint();
            });
            oursRows = window.lastOutcome().rowsLoaded;
            shown = results->model()->rowCount();
            done = prompter.said.contains(exchange::ImportReports::doneText());
            return took;
        },
        [&] {
            dataFile.restore();
            data::DataContext ctx;
            AnsweringPrompter prompter;
            exchange::ImportReports importer(ctx, prompter, year);
            exchange::ImportScan scan = scanned(importer, folder, false);
            return seconds(
                [&] { baseRows = importer.loadAll(scan.entries, scan.institutions).rowsLoaded; });
        },
        5);
    if (oursRows != shape.records() || baseRows != shape.records() || shown != shape.reports() ||
        !done) {
        std::fprintf(stderr, "exchange import window: %lld and %lld records, %d lines shown%s\n",
                     static_cast<long long>(oursRows), static_cast<long long>(baseRows), shown,
                     done ? "" : ", no \"ГОТОВО\"");
        return 1;
    }
    std::printf("exchange import window institutions=%d reports=%d records=%d rounds=%d "
                "ours=%.3fs baseline=%.3fs ratio=%.2f\n",
                shape.institutions, shape.reports(), shape.records(), r.rounds, r.ours, r.base,
                r.ratio());
    return 0;
}

// "--make <folder>": the working directory to load by hand.
int make(int argc, char **argv, const char *target)
{
    DistrictShape shape;
    shape.institutions = int(argValue(argc, argv, "institutions", shape.institutions));
    makeDistrict(QFile::decodeName(target), shape);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreen();
    QApplication app(argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--make") == 0)
            return make(argc, argv, argv[i + 1]);
    }
    return benchMain(argc, argv, report);
}
