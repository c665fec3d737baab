// Quorvel: the searchable outline tree at work in one window.
#include "Application.h"
#include "CommandLine.h"
#include "QuorvelMain.h"
#include "Translations.h"

#include <cstdio>

namespace {

/// An answer of the command line, on standard output or, for an error, on
/// standard error.
int Answer(const CommandLine& command)
{
    std::fputs(command.answer.toLocal8Bit().constData(), command.failed ? stderr : stdout);
    return command.exitCode;
}

QStringList ArgumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("quorvel"));
    // The settings (window geometry, recent files) in quorvel/quorvel.conf.
    QCoreApplication::setOrganizationName(QStringLiteral("quorvel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    // The desktop entry's ID: docks and Wayland compositors match the
    // window to its entry and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUORVEL_APP_ID));
    // --help, --version and a command line in error are answered before the
    // application object exists, as that needs a window system.
    const CommandLine command = ParseCommandLine(WithoutQtOptions(ArgumentsOf(argc, argv)));
    if (command.answered)
        return Answer(command);

    Application application(argc, argv);
    InstallTranslations(application);

    // Construction loads the first sample; an error there has already been
    // shown when the window opens. A file named on the command line comes
    // next, loaded as "Load from file" loads it, its error shown the same
    // way, and the window opens all the same.
    TFormSearchTreeview window;
    window.RestoreWindowGeometry();
    if (!command.file.isEmpty())
        Application::Dispatch([&] {
            if (window.AskSaveChanges())
                window.OpenFile(command.file);
        });
    window.show();
    return application.exec(); // until the window is closed
}
