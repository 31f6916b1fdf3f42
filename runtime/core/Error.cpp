#include "runtime/core/Error.h"

namespace zemor::runtime {

QString errorText(ErrorCode code)
{
    switch (code) {
    case ErrorCode::None:
        return QStringLiteral("Нет ошибки");
    case ErrorCode::FileNotFound:
        return QStringLiteral("Файл не найден");
    case ErrorCode::AccessDenied:
        return QStringLiteral("Нет доступа к файлу");
    case ErrorCode::DuplicateKey:
        return QStringLiteral("Запись с таким ключом уже есть");
    case ErrorCode::KeyFileMustBeRebuilt:
        return QStringLiteral("Ключи файла нужно перестроить");
    case ErrorCode::RecordNotFound:
        return QStringLiteral("Запись не найдена");
    case ErrorCode::EndOfFile:
        return QStringLiteral("Конец файла");
    case ErrorCode::FileNotOpen:
        return QStringLiteral("Файл не открыт");
    case ErrorCode::NoCurrentRecord:
        return QStringLiteral("Нет текущей записи");
    case ErrorCode::InvalidName:
        return QStringLiteral("Недопустимое имя файла");
    case ErrorCode::LayoutMismatch:
        return QStringLiteral("Структура записи не совпадает");
    case ErrorCode::IoError:
        return QStringLiteral("Ошибка ввода-вывода");
    case ErrorCode::DiskFull:
        return QStringLiteral("Нет места на диске");
    case ErrorCode::DamagedFile:
        return QStringLiteral("Файл поврежден");
    case ErrorCode::InvalidData:
        return QStringLiteral("Неверные данные");
    case ErrorCode::Overflow:
        return QStringLiteral("Значение не помещается в поле");
    case ErrorCode::InvalidArgument:
        return QStringLiteral("Неверный аргумент");
    case ErrorCode::AlreadyExists:
        return QStringLiteral("Файл уже существует");
    case ErrorCode::Cancelled:
        return QStringLiteral("Прервано пользователем");
    case ErrorCode::NotOpened:
        return QStringLiteral("Документ не открыт");
    case ErrorCode::NotTrusted:
        return QStringLiteral("Файл не принят");
    }
    return QStringLiteral("Ошибка %1").arg(static_cast<int>(code));
}

QString failureMessage(const QString &what, const Error &error)
{
    QString text = what + u'|' + error.message;
    const QString where = shownName(error.where);
    if (!where.isEmpty() && !error.message.contains(where))
        text += u'|' + where;
    return text;
}

namespace {

QString marked(const QString &text, bool lineBreaks)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            shown.append(QChar(char16_t(0x2400 + u))); // the control pictures: "␊", "␉", ...
        else if (u == 0x7F)
            shown.append(QChar(char16_t(0x2421)));
        else if ((u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029)
            shown.append(QChar(char16_t(0xFFFD)));
        else if (u == u'|' && lineBreaks) // the line break of the message boxes
            shown.append(QChar(char16_t(0xA6)));
        else
            shown.append(c);
    }
    return shown;
}

} // namespace

QString shownName(const QString &name)
{
    return marked(name, true);
}

QString visibleControls(const QString &text)
{
    return marked(text, false);
}

std::unexpected<Error> fail(ErrorCode code, const QString &where, const QString &message)
{
    return std::unexpected(Error{code, message.isEmpty() ? errorText(code) : message, where});
}

} // namespace zemor::runtime
