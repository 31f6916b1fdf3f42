#pragma once

// A field that takes a whole number of a range (a year, a month, a period, a level, a count), or
// after setDates(true) a date typed and shown as "дд.мм.гг" and held as its day number
// (QDate::toJulianDay()). What is typed stays in the field as it was typed: no key is refused,
// nothing is cut at a width, rounded or held to the range.
//
// A text that is not a number of the range is refused where the number is used: take() tells
// the user through the prompter what the field takes, in words ("Введите месяц от 1 до 12",
// "Введите дату в виде дд.мм.гг"), gives the field the focus back with its text selected, and
// answers nothing, so that nothing is used or stored. Enter in such a field is refused the same
// way and goes no further (the window's default button is not pressed); editingFinished() comes
// only for a number of the range. Whenever the keyboard comes to the field (a window opening on
// it, Tab, the return from a message), its text is selected, so that what is typed replaces it;
// a click places the cursor.
//
//   auto *month = createControl<NumberField>(this, u"?MES1"_s, prompter, u"месяц"_s);
//   month->setRange(1, 12);
//   ...
//   const std::optional<int> from = month->take();
//   if (!from)
//       return; // refused, the user is back in the field
//
// The numbers a window sets itself (setValue()) are shown as they are, in the range or not.

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <optional>

namespace zemor::runtime {
class Prompter;
}

namespace zemor::runtime::ui {

// The largest day number a date field takes (far beyond any date it can show).
inline constexpr int dayNumberLimit = 99999999;

class NumberField : public QLineEdit
{
    Q_OBJECT

public:
    // `what` names the number in the refusal, as the object of "Введите" ("месяц", "год",
    // "число диапазонов").
    NumberField(Prompter &prompter, const QString &what, QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    // Dates in place of numbers; the value stays as it is and is shown anew.
    void setDates(bool on);
    bool dates() const { return m_dates; }

    // Shows `value` (as a date under setDates()).
    void setValue(int value);
    // The number shown; while the text is not a number of the range, the number shown or taken
    // before it.
    int value() const;
    // The text as a number of the range; none when it is not one.
    std::optional<int> number() const;
    // number(), or the refusal above and none.
    std::optional<int> take();
    // The numbers of `fields` in their order, each taken by take(); none at the first refused.
    static std::optional<QList<int>> take(std::initializer_list<NumberField *> fields);
    // What the refusal says.
    QString refusalText() const;

    // Text as a whole number: blanks around, an optional sign, digits and nothing else; none for
    // anything else ("2.6", "1,5", "3 0", "") or a number beyond 18 digits.
    static std::optional<qint64> wholeNumber(QStringView text);
    // A day number as a date field shows it ("09.03.25"); blank for 0.
    static QString dateText(qint64 dayNumber);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    std::optional<int> numberIn(QStringView typed) const;
    void fitWidth();
    std::optional<qint64> read(QStringView text) const;
    QString shown(qint64 value) const;

    Prompter &m_prompter;
    QString m_what;
    int m_minimum = 0;
    int m_maximum = 99;
    int m_value = 0;
    bool m_dates = false;
};

} // namespace zemor::runtime::ui
