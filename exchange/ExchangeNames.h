#pragma once

// What the exchange windows and loads name besides the reference names (data/ReferenceNames.h,
// which name districts and institutions): the forms of a year's catalogue, and the user's own
// folders among the path choices. A file that cannot be read is an error.

#include "runtime/core/Error.h"
#include "shell/UserSettings.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace zemor::data {
class DataContext;
}

namespace zemor::exchange {

// The user's own folders of the path choices (USE:S1, USE:S2), each when not blank.
using shell::userPaths;

class ExchangeNames
{
public:
    explicit ExchangeNames(data::DataContext &context) : m_context(context) {}

    // Every form of the year's catalogue by code: its name.
    [[nodiscard]] runtime::Result<QHash<qint64, QString>> forms(int year);

private:
    data::DataContext &m_context;
};

} // namespace zemor::exchange
