#pragma once

// Whether laid-out pages fit their sheet: the items that reach beyond the sheet's printable body
// (inside its margins), and where on a page a text first stands, to tell a title from what must
// come below it.

#include "runtime/report/PageList.h"

#include <QStringList>

namespace zemor::test {

// "page <n>: <text or kind> <left>..<right> mm" for every item of `pages` that passes the left
// or right margin of the sheet (0.1 mm of slack); empty when every item lies inside.
inline QStringList outsideBody(const runtime::report::PageList &pages)
{
    const QRectF body = pages.setup.bodyRect();
    QStringList out;
    for (int p = 0; p < pages.count(); ++p) {
        for (const runtime::report::ReportItem &item : pages.pages[p].items) {
            const QRectF r = item.rect.normalized();
            if (r.left() >= body.left() - 0.1 && r.right() <= body.right() + 0.1)
                continue;
            out.append(QStringLiteral("page %1: %2 %3..%4 mm")
                           .arg(p + 1)
                           .arg(item.text.isEmpty() ? QStringLiteral("(line)") : item.text)
                           .arg(r.left(), 0, 'f', 1)
                           .arg(r.right(), 0, 'f', 1));
        }
    }
    return out;
}

// The top of the first item of page `page` whose text is `text`; -1 when there is none.
inline double topOf(const runtime::report::PageList &pages, int page, const QString &text)
{
    for (const runtime::report::ReportItem &item : pages.pages.value(page).items) {
        if (item.text == text)
            return item.rect.top();
    }
    return -1;
}

} // namespace zemor::test
