#include "exchange/ExchangeNames.h"

#include "data/OpenedFile.h"
#include "data/records/FormaRecord.h"

namespace zemor::exchange {

using data::FileId;
using runtime::Result;

Result<QHash<qint64, QString>> ExchangeNames::forms(int year)
{
    m_context.names().setYearFileNames(year);
    data::OpenedFile opened(m_context, FileId::forma);
    if (!opened.status())
        return std::unexpected(opened.status().error());
    QHash<qint64, QString> names;
    const data::FormaRecord r(m_context.record(FileId::forma));
    const runtime::Status s = opened.scanPhysical([&] {
        names.insert(r.unicod(), r.name());
        return true;
    });
    if (!s)
        return std::unexpected(s.error());
    return names;
}

} // namespace zemor::exchange
