#include "runtime/ui/NumberField.h"

#include "runtime/core/Prompter.h"
#include "runtime/picture/Picture.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

#include <algorithm>
#include <functional>
#include <utility>

namespace zemor::runtime::ui {

namespace {

const Picture &datePicture()
{
    static const Picture picture = Picture::parse(u"@d5.").value_or(Picture());
    return picture;
}

// Every text may be typed; only a number of the field's range is acceptable, so that the line
// edit finishes its editing for nothing else.
class RangeValidator final : public QValidator
{
public:
    RangeValidator(std::function<bool(QStringView)> accepts, QObject *parent)
        : QValidator(parent), m_accepts(std::move(accepts))
    {
    }
    State validate(QString &text, int &) const override
    {
        return m_accepts(text) ? Acceptable : Intermediate;
    }

private:
    std::function<bool(QStringView)> m_accepts;
};

} // namespace

NumberField::NumberField(Prompter &prompter, const QString &what, QWidget *parent)
    : QLineEdit(parent), m_prompter(prompter), m_what(what)
{
    setValidator(new RangeValidator(
        [this](QStringView typed) { return numberIn(typed).has_value(); }, this));
    setAlignment(Qt::AlignRight);
    setText(shown(m_value));
    fitWidth();
}

void NumberField::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    fitWidth();
}

void NumberField::setDates(bool on)
{
    if (on == m_dates)
        return;
    const int before = value();
    m_dates = on;
    fitWidth();
    setText(shown(before));
}

// As wide as the longest number of the range (or a date with a four-digit year), and a little.
void NumberField::fitWidth()
{
    const qsizetype characters =
        m_dates ? qsizetype(10)
                : std::max(QString::number(m_minimum).size(), QString::number(m_maximum).size());
    setMaximumWidth(fontMetrics().horizontalAdvance(QString(characters + 2, u'0')) + 16);
}

void NumberField::setValue(int value)
{
    m_value = value;
    setText(shown(value));
}

int NumberField::value() const
{
    return number().value_or(m_value);
}

std::optional<int> NumberField::number() const
{
    return numberIn(text());
}

std::optional<int> NumberField::numberIn(QStringView typed) const
{
    const std::optional<qint64> n = read(typed);
    if (!n || *n < m_minimum || *n > m_maximum)
        return std::nullopt;
    return int(*n);
}

std::optional<int> NumberField::take()
{
    if (const std::optional<int> n = number()) {
        m_value = *n;
        return n;
    }
    m_prompter.message(refusalText());
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return std::nullopt;
}

std::optional<QList<int>> NumberField::take(std::initializer_list<NumberField *> fields)
{
    QList<int> numbers;
    for (NumberField *field : fields) {
        const std::optional<int> n = field->take();
        if (!n)
            return std::nullopt;
        numbers.append(*n);
    }
    return numbers;
}

QString NumberField::refusalText() const
{
    if (m_dates)
        return QStringLiteral("Введите дату в виде дд.мм.гг");
    return QStringLiteral("Введите %1 от %2 до %3").arg(m_what).arg(m_minimum).arg(m_maximum);
}

std::optional<qint64> NumberField::wholeNumber(QStringView text)
{
    QStringView t = text.trimmed();
    bool negative = false;
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    qint64 n = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
    }
    return negative ? -n : n;
}

QString NumberField::dateText(qint64 dayNumber)
{
    return datePicture().formatDate(dayNumber).trimmed();
}

std::optional<qint64> NumberField::read(QStringView text) const
{
    if (!m_dates)
        return wholeNumber(text);
    const auto day = datePicture().parseDate(text);
    return day ? std::optional<qint64>(*day) : std::nullopt;
}

QString NumberField::shown(qint64 value) const
{
    return m_dates ? dateText(value) : QString::number(value);
}

void NumberField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void NumberField::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !number()) {
        take();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace zemor::runtime::ui
