#include "shell/ui/PeriodWindow.h"

#include "runtime/core/Prompter.h"
#include "runtime/picture/Picture.h"
#include "runtime/ui/Controls.h"
#include "runtime/ui/NumberField.h"

#include <QDate>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace zemor::shell::ui {

using runtime::ui::createControl;

namespace {

runtime::Picture datePicture()
{
    const auto picture = runtime::Picture::parse(QStringLiteral("@d5."));
    Q_ASSERT(picture);
    return picture.value_or(runtime::Picture());
}

// A day number as the field shows it, with the year in four digits; blank for no date.
QString shownDate(qint64 day)
{
    return day > 0 ? QDate::fromJulianDay(day).toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace

PeriodWindow::PeriodWindow(data::PeriodKind kind, qint32 number, int year,
                           runtime::Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_year(year), m_prompter(prompter)
{
    setObjectName(QStringLiteral("P1$SCRMES"));
    setModal(true);
    auto *layout = new QGridLayout(this);
    auto *word = createControl<QLineEdit>(this, QStringLiteral("?NAMETIP"));
    word->setReadOnly(true);
    word->setFocusPolicy(Qt::NoFocus);
    word->setText(data::kindWord(kind));
    word->setMinimumWidth(word->fontMetrics().averageCharWidth() * 20);
    layout->addWidget(word, 0, 0);

    m_field = createControl<QLineEdit>(this, QStringLiteral("?MES"));
    // Nothing typed is dropped at the picture's width: what does not read is refused whole.
    if (kind == data::PeriodKind::Date) {
        m_field->setText(shownDate(number));
        m_field->setPlaceholderText(dateHint());
    } else {
        m_field->setText(QString::number(number));
    }
    m_field->setMinimumWidth(m_field->fontMetrics().averageCharWidth() * 14);
    layout->addWidget(m_field, 0, 1);

    auto *ok =
        createControl<QPushButton>(this, QStringLiteral("?OK"), QStringLiteral("Продолжить"));
    ok->setDefault(true);
    layout->addWidget(ok, 1, 0, 1, 2, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &PeriodWindow::proceed);
    m_field->setFocus();
    m_field->selectAll();
}

void PeriodWindow::proceed()
{
    // A period is a whole number as typed ("2.6" is no quarter) or a date.
    std::optional<qint64> typed;
    if (m_kind == data::PeriodKind::Date) {
        if (const auto day = datePicture().parseDate(m_field->text()))
            typed = *day;
    } else {
        typed = runtime::ui::NumberField::wholeNumber(m_field->text());
    }
    if (!typed || *typed > std::numeric_limits<qint32>::max() ||
        !data::acceptsPeriodNumber(m_kind, static_cast<qint32>(*typed))) {
        m_prompter.message(data::periodNumberError());
        m_field->setFocus();
        m_field->selectAll();
        return;
    }
    if (m_kind == data::PeriodKind::Date && m_year > 0) {
        const QDate date = QDate::fromJulianDay(*typed);
        if (date.year() != m_year) {
            m_prompter.message(otherYearText(date, m_year));
            m_field->setFocus();
            m_field->selectAll();
            return;
        }
    }
    m_number = static_cast<qint32>(*typed);
    accept();
}

QString PeriodWindow::otherYearText(const QDate &date, int year)
{
    return QStringLiteral("Дата %1 относится к %2 году,|а отчеты вводятся за %3 год.")
        .arg(date.toString(QStringLiteral("dd.MM.yyyy")))
        .arg(date.year())
        .arg(year);
}

int PeriodWindow::periodText(data::PeriodKind kind, int year, qint32 &number, QString &kindWord,
                             runtime::Prompter &prompter, QWidget *parent)
{
    kindWord = data::paddedKindWord(kind);
    if (!data::choosesPeriodNumber(kind)) {
        number = 0;
        return 0;
    }
    PeriodWindow window(kind, number, year, prompter, parent);
    number = window.exec() == QDialog::Accepted ? window.number() : 0;
    return 0;
}

} // namespace zemor::shell::ui
