#include "entry/RowCatalogue.h"

#include "runtime/text/FixedString.h"

namespace zemor::entry {

void RowCatalogue::add(const CatalogueRow &row)
{
    CatalogueRow stored = row;
    stored.code = runtime::text::clipped(stored.code);
    m_rows.insert(stored.id, stored);
    // A code printed on several rows of a table names the first of them, as a key look-up of
    // the code finds it.
    const QString key = codeKey(stored.table, stored.code);
    if (!m_byCode.contains(key))
        m_byCode.insert(key, stored.id);
}

const CatalogueRow *RowCatalogue::row(int id) const
{
    const auto it = m_rows.constFind(id);
    return it == m_rows.constEnd() ? nullptr : &it.value();
}

const CatalogueRow *RowCatalogue::rowByCode(qint64 table, const QString &code) const
{
    const auto it = m_byCode.constFind(codeKey(table, code));
    return it == m_byCode.constEnd() ? nullptr : row(it.value());
}

QString RowCatalogue::codeKey(qint64 table, const QString &code)
{
    return QString::number(table) + u'\x1f' + runtime::text::clipped(code).toLower();
}

} // namespace zemor::entry
