/*
 * Runs benchmarks inside a live Qt application, with a message filter installed before the
 * application starts and widgets torn down before it ends.
 */
#include "WidgetBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace quorvel::bench {

namespace {

// The handler that was replaced, kept so messages passing the filter still print as usual.
QtMessageHandler defaultMessageHandler = nullptr;

/// Drops the offscreen platform's note on every shown window, passes the rest.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    defaultMessageHandler(type, context, message);
}

} // namespace

int RunWidgetBenchmarks(int argc, char** argv, const std::function<void()>& registerAll,
                        const std::function<void()>& dropWidgets)
{
    defaultMessageHandler = qInstallMessageHandler(messageHandler);
    // Must precede QApplication, whose constructor picks the platform; a variable set but empty
    // counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAll();
    // QApplication has already removed Qt's own options from argv, so they are not reported as
    // unrecognized below.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    dropWidgets(); // every widget goes before the application object
    benchmark::Shutdown();
    return 0;
}

void SettleEvents()
{
    // processEvents alone leaves deleteLater() objects alive, so their deletions are sent
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace quorvel::bench
