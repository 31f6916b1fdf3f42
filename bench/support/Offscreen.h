#pragma once

// Benchmarks of windows run on the offscreen platform unless another is set, and keep its
// remarks about what it cannot do for a window off the report.
//
//     int main(int argc, char **argv)
//     {
//         zemor::bench::useOffscreen();
//         QApplication app(argc, argv);
//         ...

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace zemor::bench {

inline void useOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtWarningMsg && text.contains(QLatin1String("does not support")))
                return;
            if (previous)
                previous(type, context, text);
            else
                std::fprintf(stderr, "%s\n", qPrintable(text));
        });
}

} // namespace zemor::bench
