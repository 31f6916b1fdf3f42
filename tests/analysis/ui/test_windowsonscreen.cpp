// The largest windows open within the available area of a small screen: an office laptop's
// 1366×768, and a 1920×1080 screen scaled by 1.5 (1280×720 to the program). CTest runs the test
// once on each; the windows are fitted as the program fits them.

#include "analysis/crosssections/ui/CrossSectionWindow.h"
#include "analysis/ui/SummaryWindow.h"
#include "runtime/report/ReportWriter.h"
#include "runtime/ui/WindowPlacement.h"
#include "shell/ui/PreviewWindow.h"
#include "tests/analysis/CrossSectionFixture.h"
#include "tests/analysis/ui/WindowTestSupport.h"
#include "tools/DemoSummaries.h"

#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zemor;
using test::WindowWatch;

namespace {

// The screen's area to windows, and its text for messages.
QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString described(const QRect &r)
{
    return u"%1×%2 at %3,%4"_s.arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// A page list long enough to fill any preview.
runtime::report::PageList pages()
{
    using runtime::report::ReportItem;
    runtime::report::ReportDefinition def;
    def.detail.height = 8;
    def.detail.items = {ReportItem::makeText({0, 0, 185, 8}, u"{name}"_s, {}, Qt::AlignLeft)};
    runtime::report::ReportWriter writer(def);
    for (int row = 0; row < 60; ++row)
        writer.add({{u"name"_s, u"Строка %1"_s.arg(row + 1)}});
    return writer.finish();
}

} // namespace

class TestWindowsOnScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    test::NoDesktop m_desktop;

    // The window, with its frame, and each of the buttons named lie on the screen.
    static void verifyOnScreen(QWidget *window, const QStringList &buttons)
    {
        QTRY_VERIFY(window->isVisible());
        const QRect area = available();
        QVERIFY2(area.contains(window->frameGeometry()),
                 qPrintable(u"window %1 on a screen of %2"_s.arg(described(window->frameGeometry()),
                                                                 described(area))));
        for (const QString &text : buttons) {
            QPushButton *button = nullptr;
            for (QPushButton *b : window->findChildren<QPushButton *>()) {
                if (b->text() == text && b->isVisible())
                    button = b;
            }
            QVERIFY2(button, qPrintable(text));
            const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
            QVERIFY2(area.contains(at), qPrintable(text + u" at "_s + described(at)));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QSize screen = available().size();
        if (screen.width() > 1366 || screen.height() > 768)
            QSKIP("the test is run on a small screen by CTest");
        const QString failed = test::buildCrossSectionDemo(m_dir);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        runtime::ui::WindowPlacement::keepWindowsOnScreen();
    }

    void crossSectionWindow()
    {
        test::WindowRun run(&m_desktop, m_dir.filePath(u"cross.pdf"_s), test::demoYear);
        analysis::ui::CrossSectionCall call;
        call.formName = u"Оперативные сведения"_s;
        call.form = 7;
        call.title = u"Сводка за март - май"_s;
        call.from = 3;
        call.to = 5;
        call.periodKind = zemor::data::PeriodKind::Month;
        analysis::ui::CrossSectionWindow window(run.context, run.services(), call);
        window.setModal(false);
        window.show();
        verifyOnScreen(&window, {u"Готово"_s});
    }

    void preview()
    {
        shell::ui::PreviewWindow window(pages());
        window.setModal(false);
        window.show();
        verifyOnScreen(&window, {u"Печать"_s});
    }

    void summaryWindow()
    {
        test::WindowRun run(&m_desktop, m_dir.filePath(u"summary.pdf"_s),
                            tools::DemoSummaries::year);
        analysis::SummaryRequest request;
        request.year = tools::DemoSummaries::year;
        request.form = {tools::DemoSummaries::monthlyForm, u"51"_s, u"Свод по видам граф"_s,
                        u"месяц"_s, zemor::data::PeriodKind::Month};
        request.title = u"Район 1"_s;
        request.district = 1;
        request.from = 1;
        request.to = 6;
        WindowWatch watch(
            [](QWidget *w) { return qobject_cast<analysis::ui::SummaryWindow *>(w) != nullptr; },
            [](QWidget *w) {
                verifyOnScreen(w, {u"Контроль"_s, u"Печать"_s, u"Excel"_s, u"Экспорт свода"_s});
                w->close();
            });
        QVERIFY(analysis::ui::SummaryWindow::run(run.context, run.services(), request));
        QCOMPARE(watch.count(), 1);
    }
};

QTEST_MAIN(TestWindowsOnScreen)
#include "test_windowsonscreen.moc"
