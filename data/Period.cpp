#include "data/Period.h"

#include "runtime/picture/Picture.h"

#include <QDate>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zemor::data {

QString kindWord(PeriodKind kind)
{
    switch (kind) {
    case PeriodKind::Year:
        return u"год"_s;
    case PeriodKind::Month:
        return u"месяц"_s;
    case PeriodKind::Quarter:
        return u"квартал"_s;
    case PeriodKind::HalfYear:
        return u"полугодие"_s;
    case PeriodKind::Week:
        return u"неделя"_s;
    case PeriodKind::Date:
        return u"дата"_s;
    }
    return {};
}

QString paddedKindWord(PeriodKind kind)
{
    return kindWord(kind).leftJustified(kindWordWidth, u' ', true);
}

QString periodicityText(PeriodKind kind)
{
    switch (kind) {
    case PeriodKind::Year:
        return u"за год"_s;
    case PeriodKind::Month:
        return u"ежемесячно"_s;
    case PeriodKind::Quarter:
        return u"ежеквартально"_s;
    case PeriodKind::HalfYear:
        return u"за полугодие"_s;
    case PeriodKind::Week:
        return u"за неделя"_s;
    case PeriodKind::Date:
        return u"за день"_s;
    }
    return {};
}

QString monthName(int month)
{
    static const char16_t *const names[12] = {
        u"январь", u"февраль", u"март",     u"апрель",  u"май",    u"июнь",
        u"июль",   u"август",  u"сентябрь", u"октябрь", u"ноябрь", u"декабрь",
    };
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf16(names[month - 1]);
}

QString periodLabel(PeriodKind kind, qint32 number)
{
    if (kind == PeriodKind::Year)
        return {};
    if (kind == PeriodKind::Month && number >= 1 && number <= 12)
        return monthName(number);
    return QString::number(number) + u' ' + paddedKindWord(kind);
}

QString monthLabel(qint32 month)
{
    if (month >= 1 && month <= 12)
        return monthName(month);
    return QString::number(month);
}

std::pair<qint32, qint32> daysOfMonths(int year, int fromMonth, int toMonth)
{
    const QDate first(year, std::clamp(fromMonth, 1, 12), 1);
    const QDate last = QDate(year, std::clamp(toMonth, 1, 12), 1).addMonths(1).addDays(-1);
    if (!first.isValid() || !last.isValid())
        return {1, 0}; // no day at all
    return {qint32(first.toJulianDay()), qint32(last.toJulianDay())};
}

bool choosesPeriodNumber(PeriodKind kind)
{
    return kind != PeriodKind::Year;
}

bool isAnnual(PeriodKind kind)
{
    return kind == PeriodKind::Year;
}

int periodsInYear(PeriodKind kind)
{
    switch (kind) {
    case PeriodKind::Month:
        return 12;
    case PeriodKind::Quarter:
        return 4;
    case PeriodKind::HalfYear:
        return 2;
    case PeriodKind::Year:
    case PeriodKind::Week:
    case PeriodKind::Date:
        break;
    }
    return 0;
}

std::optional<qint32> highestPeriodNumber(PeriodKind kind)
{
    switch (kind) {
    case PeriodKind::Year:
        return 0;
    case PeriodKind::Month:
        return 13;
    case PeriodKind::Quarter:
        return 5;
    case PeriodKind::HalfYear:
        return 3;
    case PeriodKind::Week:
    case PeriodKind::Date:
        break;
    }
    return std::nullopt;
}

bool acceptsPeriodNumber(PeriodKind kind, qint32 number)
{
    if (kind == PeriodKind::Year)
        return number == 0;
    if (number < 1)
        return false;
    const std::optional<qint32> highest = highestPeriodNumber(kind);
    return !highest || number <= *highest;
}

QString periodNumberError()
{
    return u"Ошибка"_s;
}

QString periodNumberText(PeriodKind kind, qint32 number)
{
    if (kind != PeriodKind::Date)
        return QString::number(number);
    static const auto picture = runtime::Picture::parse(u"@d5.");
    return picture ? picture->formatDate(number).trimmed() : QString::number(number);
}

} // namespace zemor::data
