// Lists that windows fill with a district's lines, on the offscreen platform. Ours is the
// program's own list: a QueueModel shown through its ListBinding, which lays the columns out by
// the list's format and widens its text columns to their longest texts, in a shown window. The
// baseline is the floor of a plain Qt list: the same texts as QStandardItems in a plain
// QTableView, followed by resizeColumnsToContents(). Each side ends with the list painted.
//
//   bench_lists --report [--lines=N]
//     ui list fill: N (12,000) lines of a load's result list (period, form, its name,
//       institution, its name, rows), appended to the shown list as the load window appends
//       them
//     ui run results fill: the control run's result window opened over N failed controls
//
// Each side of a line is timed as bench/support/BenchMain.h's race() does.

#include "bench/support/BenchMain.h"
#include "bench/support/DistrictFile.h"
#include "bench/support/Offscreen.h"
#include "data/Period.h"
#include "entry/ControlRun.h"
#include "entry/ui/IntraFormRunWindow.h"
#include "exchange/ui/ExchangeWindowSupport.h"
#include "runtime/core/Prompter.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

using namespace zemor;
using namespace zemor::bench;

namespace {

// Paints what is pending, then the list's visible lines at once, as a window shows them.
void showNow(QTableView *view)
{
    QCoreApplication::processEvents();
    view->viewport()->repaint();
}

// The floor: `texts` (one list of cell texts a line) in a plain view, every column fitted to its
// texts. The view is shown; its model is replaced each round.
double plainFill(QTableView &view, const QList<QStringList> &texts)
{
    return seconds([&] {
        auto *model = new QStandardItemModel(0, int(texts.value(0).size()), &view);
        for (const QStringList &line : texts) {
            QList<QStandardItem *> items;
            items.reserve(line.size());
            for (const QString &t : line)
                items.append(new QStandardItem(t));
            model->appendRow(items);
        }
        QAbstractItemModel *old = view.model();
        view.setModel(model);
        delete old;
        view.resizeColumnsToContents();
        showNow(&view);
    });
}

// The load's result lines of a district's year: every institution's report of every month.
QList<exchange::ImportLine> resultLines(int count)
{
    const DistrictShape shape;
    QList<exchange::ImportLine> lines;
    for (int n = 0; n < count; ++n) {
        exchange::ImportLine l;
        l.kind = data::PeriodKind::Month;
        l.period = n % shape.months + 1;
        l.form = shape.form;
        l.formName = QStringLiteral("Оперативные сведения о числе зарегистрированных заболеваний");
        l.institution = shape.firstInstitution + n / shape.months;
        l.institutionName = QStringLiteral("Учреждение %1").arg(l.institution);
        l.count = QString::number(DistrictShape::rows);
        lines.append(l);
    }
    return lines;
}

// The failed controls of a run over a district: a rule of each institution's report of a month.
QList<entry::RunLine> runLines(int count)
{
    const DistrictShape shape;
    QList<entry::RunLine> lines;
    for (int n = 0; n < count; ++n) {
        entry::RunLine l;
        l.ruleId = 100 + n % 9;
        l.entityCode = shape.firstInstitution + n / shape.months;
        l.entityName = QStringLiteral("Учреждение %1").arg(l.entityCode);
        l.form = shape.form;
        l.deviation = runtime::Decimal(std::int64_t(n % 97 + 1));
        l.text = QStringLiteral("Т.1000 стр.1 гр.1 (%1) = стр.1 гр.2 + гр.3 (%2) за месяц %3")
                     .arg(200 + n % 50)
                     .arg(199 + n % 50)
                     .arg(n % shape.months + 1);
        l.table = DistrictShape::table;
        lines.append(l);
    }
    return lines;
}

class SilentPrompter : public runtime::Prompter
{
public:
    int message(const QString &, const QString &, const QString &, runtime::MessageIcon,
                int) override
    {
        return 1;
    }
    void beep() override {}
};

void line(const char *what, int lines, const Race &r)
{
    std::printf("%s lines=%d rounds=%d ours=%.3fs baseline=%.3fs ratio=%.2f\n", what, lines,
                r.rounds, r.ours, r.base, r.ratio());
    std::fflush(stdout);
}

void listFill(int count)
{
    const QList<exchange::ImportLine> lines = resultLines(count);
    QList<QStringList> texts;
    for (const exchange::ImportLine &l : lines)
        texts.append({QString::number(l.period), QString::number(l.form), l.formName,
                      QString::number(l.institution), l.institutionName, l.count});

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    const exchange::ui::ExchangeList list =
        exchange::ui::makeResultList(&window, QStringLiteral("?LIST2"));
    layout->addWidget(list.view);
    window.resize(1100, 640);
    window.show();
    QTableView plain;
    plain.resize(1100, 640);
    plain.show();

    const Race r = race(
        [&] {
            list.model->clear();
            showNow(list.view);
            return seconds([&] {
                exchange::ui::showResults(list, lines, true);
                showNow(list.view);
            });
        },
        [&] { return plainFill(plain, texts); });
    if (list.model->rowCount() != count)
        std::exit(1);
    line("ui list fill", count, r);
}

void runResultsFill(int count)
{
    const QList<entry::RunLine> lines = runLines(count);
    QList<QStringList> texts;
    for (const entry::RunLine &l : lines)
        texts.append({QString::number(l.ruleId), QString::number(l.entityCode), l.entityName,
                      QString::number(l.form), l.deviation.toString(), l.text});
    SilentPrompter prompter;
    QTableView plain;
    plain.resize(900, 480);
    plain.show();

    const Race r = race(
        [&] {
            return seconds([&] {
                entry::ui::IntraFormResultWindow window(lines, 2025, QString(), QString(), prompter,
                                                        nullptr);
                window.show();
                auto *view = window.findChild<QTableView *>();
                showNow(view);
            });
        },
        [&] { return plainFill(plain, texts); });
    line("ui run results fill", count, r);
}

int report(int argc, char **argv)
{
    const int count = int(argValue(argc, argv, "lines", 12000));
    listFill(count);
    runResultsFill(count);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreen();
    QApplication app(argc, argv);
    return benchMain(argc, argv, report);
}
