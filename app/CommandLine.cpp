#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

CommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows an outline file as a tree that filters itself as you type into its search box."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("An outline file to load after the start."),
                                 QStringLiteral("[file]"));

    CommandLine command;
    const bool parsed = parser.parse(arguments);
    if (parsed && parser.isSet(help)) {
        command.answered = true;
        command.answer = parser.helpText();
    } else if (parsed && parser.isSet(version)) {
        command.answered = true;
        command.answer = QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
    } else if (!parsed || parser.positionalArguments().size() > 1) {
        command.answered = true;
        command.failed = true;
        command.exitCode = 1;
        const QString error = parsed ? QStringLiteral("Only one file can be loaded.") : parser.errorText();
        command.answer = QCoreApplication::applicationName() + QStringLiteral(": ") + error + u'\n' + parser.helpText();
    } else {
        command.file = parser.positionalArguments().value(0);
    }
    return command;
}
