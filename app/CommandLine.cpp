#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

/// The parser's help, its usage line naming the program by the
/// application's name rather than by the path it was started with (or by a
/// placeholder, before the application object exists).
QString HelpText(const QCommandLineParser& parser)
{
    QString help = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    const qsizetype nameEnd = help.indexOf(QStringLiteral(" [options]"));
    if (help.startsWith(usage) && nameEnd > 0)
        help.replace(usage.size(), nameEnd - usage.size(), QCoreApplication::applicationName());
    return help;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows an outline file as a tree that filters itself as you type into its search box.\n"
                       "\n"
                       "Editing keys in the tree: F2 rename, Insert or Ctrl+N new sibling, Ctrl+Shift+N new\n"
                       "child, Delete delete, Alt+Up/Alt+Down move up/down, Alt+Right indent, Alt+Left\n"
                       "outdent, Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo."));
    // Not addHelpOption(): its --help-all lists Qt's own options, which only
    // the application object knows.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("An outline file to load after the start."),
                                 QStringLiteral("[file]"));

    CommandLine command;
    const bool parsed = parser.parse(arguments);
    if (parsed && parser.isSet(help)) {
        command.answered = true;
        command.answer = HelpText(parser);
    } else if (parsed && parser.isSet(version)) {
        command.answered = true;
        command.answer = QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
    } else if (!parsed || parser.positionalArguments().size() > 1) {
        command.answered = true;
        command.failed = true;
        command.exitCode = 1;
        const QString error = parsed ? QStringLiteral("Only one file can be loaded.") : parser.errorText();
        command.answer = QCoreApplication::applicationName() + QStringLiteral(": ") + error + u'\n' + HelpText(parser);
    } else {
        command.file = parser.positionalArguments().value(0);
    }
    return command;
}
