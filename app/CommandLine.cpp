/*
 * Turns the program's argument list into a decision the caller can act on: load a file, load
 * nothing, or print a text and end with an exit code. The arguments pass through two stages, first
 * a filter that drops the options Qt reads for itself, then a QCommandLineParser that would reject
 * those as unknown. Neither stage prints or exits; the outcome travels back in the returned value.
 * The answers read the application's name and version from QCoreApplication, so these have to be
 * set before parsing.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace {

/// Qt's own options that take a value, as QGuiApplication and QApplication
/// read them (with one dash or two).
constexpr std::array qtOptionsWithValue{
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowtitle", "title", "qwindowicon", "icon", "display", "name", "style", "stylesheet", "session",
};
/// Qt's own options without a value.
constexpr std::array qtFlags{
    "reverse", "nograb", "dograb", "sync", "widgetcount", "testability", "visual", "ncols", "cmap",
};

/// The name of a single- or double-dash option, or empty.
QString OptionName(const QString& argument)
{
    // The longer prefix is tested first; otherwise "--style" would come out as "-style" and match
    // no name in the tables.
    if (argument.startsWith(QStringLiteral("--")))
        return argument.mid(2);
    if (argument.startsWith(u'-'))
        return argument.mid(1);
    return QString();
}

/// The parser's help, its usage line naming the program by the
/// application's name rather than by the path it was started with (or by a
/// placeholder, before the application object exists).
QString HelpText(const QCommandLineParser& parser)
{
    QString help = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    const qsizetype nameEnd = help.indexOf(QStringLiteral(" [options]"));
    // For "Usage: ./bin/quorvel [options]" the usage prefix is 7 characters and nameEnd is 20, so
    // the 13 characters of the path are replaced. If the help text has another shape, it is left
    // as it is.
    if (help.startsWith(usage) && nameEnd > 0)
        help.replace(usage.size(), nameEnd - usage.size(), QCoreApplication::applicationName());
    return help;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("CommandLine",
                                    "Shows an outline file as a tree that filters itself as you type into its search box.\n"
                                    "\n"
                                    "Editing keys in the tree: F2 rename, Insert or Ctrl+N new sibling, Ctrl+Shift+N new\n"
                                    "child, Delete delete, Alt+Up/Alt+Down move up/down, Alt+Right indent, Alt+Left\n"
                                    "outdent, Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo."));
    // Not addHelpOption(): its --help-all lists Qt's own options, which only
    // the application object knows.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("CommandLine", "Displays help on commandline options."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QCoreApplication::translate("CommandLine", "Displays version information."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("file"), QCoreApplication::translate("CommandLine", "An outline file to load after the start."),
                                 QStringLiteral("[file]"));

    CommandLine command;
    // parse() only reports success or failure, where process() would print and end the program
    // itself.
    const bool parsed = parser.parse(arguments);
    // Help is tested before version and before the file count, so it wins when combined with
    // either; an unknown option beside it still ends in the error branch.
    if (parsed && parser.isSet(help)) {
        command.answered = true;
        command.answer = HelpText(parser);
    } else if (parsed && parser.isSet(version)) {
        command.answered = true;
        command.answer = QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
    } else if (!parsed || parser.positionalArguments().size() > 1) {
        command.answered = true;
        command.failed = true;
        command.exitCode = UsageExitCode;
        // Surplus files are no error to the parser, so errorText() has nothing to say about them
        // and the message is supplied here.
        const QString error = parsed ? QCoreApplication::translate("CommandLine", "Only one file can be loaded.")
                                     : parser.errorText();
        command.answer = QCoreApplication::applicationName() + QStringLiteral(": ") + error + u'\n' + HelpText(parser);
    } else {
        // value(0) gives an empty string when no file was named.
        command.file = parser.positionalArguments().value(0);
    }
    return command;
}

QStringList WithoutQtOptions(const QStringList& arguments)
{
    // The program's name is kept unexamined, as the parser skips the first entry; an empty list
    // stays empty.
    QStringList kept = arguments.mid(0, 1);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--")) {
            // The "--" is kept too, so that the parser takes a following "-style" as a file name.
            kept << arguments.mid(i);
            break;
        }
        const QString name = OptionName(argument);
        // "-qmljsdebugger=..." carries its value inside.
        if (name.startsWith(QStringLiteral("qmljsdebugger=")))
            continue;
        const auto is = [&name](const char* option) { return name == QLatin1StringView(option); };
        if (std::any_of(qtFlags.begin(), qtFlags.end(), is))
            continue;
        // From "quorvel -style fusion a.txt" this drops "-style" and "fusion", leaving "quorvel
        // a.txt". As the last argument, such an option has no value to skip and is kept, for the
        // parser to judge.
        if (std::any_of(qtOptionsWithValue.begin(), qtOptionsWithValue.end(), is) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        kept << argument;
    }
    return kept;
}
