#pragma once

// The main function of a benchmark program that shows widgets: offscreen
// unless QT_QPA_PLATFORM says otherwise, without the offscreen platform's
// note on every shown window.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>

namespace quorvel::bench {

namespace detail {

inline QtMessageHandler& defaultMessageHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

/// Drops the offscreen platform's note on every shown window, passes the rest.
inline void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    defaultMessageHandler()(type, context, message);
}

} // namespace detail

/// Runs the benchmarks registerAll registers, in a QApplication; dropWidgets
/// destroys every widget they kept, before the application object goes.
template <typename Register, typename Drop>
int RunWidgetBenchmarks(int argc, char** argv, Register&& registerAll, Drop&& dropWidgets)
{
    detail::defaultMessageHandler() = qInstallMessageHandler(detail::messageHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    dropWidgets();
    benchmark::Shutdown();
    return 0;
}

} // namespace quorvel::bench
