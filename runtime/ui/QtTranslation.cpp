#include "runtime/ui/QtTranslation.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace zemor::runtime::ui {

namespace {

QLocale russian()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

// The few texts of Qt's dialogs that Qt's Russian translation leaves in English.
class MissingTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (!context || !sourceText || std::strcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        if (std::strcmp(sourceText, "Folder") == 0)
            return QStringLiteral("Папка");
        if (std::strcmp(sourceText, "Drive") == 0)
            return QStringLiteral("Диск");
        return {};
    }
};

// Qt's file model writes dates and sizes in the system's locale, which on a desktop set up in
// English is English whatever the program speaks; these are written in the program's.
class LocalFileDetails : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case sizeColumn:
            return files->isDir(source)
                       ? QVariant(QString())
                       : QVariant(QLocale().formattedDataSize(files->size(source)));
        case dateColumn:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

private:
    // The columns of QFileSystemModel: name, size, type, date modified.
    static constexpr int sizeColumn = 1;
    static constexpr int dateColumn = 3;
};

} // namespace

QTranslator *installQtTranslation(const QString &folder)
{
    if (!qApp)
        return nullptr;
    // Dates, numbers and month names in Qt's own dialogs.
    QLocale::setDefault(russian());
    const QString from =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto *translator = new QTranslator(qApp);
    if (!translator->load(russian(), QStringLiteral("qtbase"), QStringLiteral("_"), from) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    // Installed last, asked first: it answers only what the translation lacks.
    static QTranslator *missing = nullptr;
    if (!missing) {
        missing = new MissingTexts(qApp);
        QCoreApplication::installTranslator(missing);
    }
    return translator;
}

QString chooseDirectory(QWidget *parent, const QString &caption)
{
    QFileDialog dialog(parent, caption);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setProxyModel(new LocalFileDetails(&dialog));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace zemor::runtime::ui
