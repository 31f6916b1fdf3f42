#pragma once

// The period choice window: the kind word, the period number and "Продолжить". The number is
// accepted by the rules of data/Period.h; a number they refuse is answered with "Ошибка" and
// the window stays open with the number as typed. Closing the window without "Продолжить"
// gives period number 0. For daily forms the number is a date, typed as "дд.мм.гг" or
// "дд.мм.гггг" (the empty field shows the form) and shown with four digits of the year; a date
// outside the year being worked on is refused with a message naming both years. Nothing typed
// is dropped at the picture's width: text that does not read is refused whole.
//
// periodText() is what report entry calls: it sets the kind word and, for every kind but the
// year, asks for the number with this window.

#include "data/Period.h"

#include <QDialog>

class QDate;
class QLineEdit;

namespace zemor::runtime {
class Prompter;
}

namespace zemor::shell::ui {

class PeriodWindow : public QDialog
{
    Q_OBJECT

public:
    // `year`: the year a date must fall in; 0 takes a date of any year.
    PeriodWindow(data::PeriodKind kind, qint32 number, int year, runtime::Prompter &prompter,
                 QWidget *parent = nullptr);

    // What the empty date field shows.
    static QString dateHint() { return QStringLiteral("дд.мм.гггг"); }
    // The refusal of a date of another year than `year`.
    static QString otherYearText(const QDate &date, int year);

    // The number once accepted; 0 after the window was closed otherwise.
    qint32 number() const { return m_number; }

    // PeriodText: `kindWord` := the kind's word (ten characters); the annual kind sets `number`
    // to 0 at once, any other kind asks with the window (a date within `year`). Returns 0.
    static int periodText(data::PeriodKind kind, int year, qint32 &number, QString &kindWord,
                          runtime::Prompter &prompter, QWidget *parent = nullptr);

private:
    void proceed();

    data::PeriodKind m_kind;
    int m_year = 0;
    runtime::Prompter &m_prompter;
    QLineEdit *m_field = nullptr;
    qint32 m_number = 0;
};

} // namespace zemor::shell::ui
