#pragma once

#include <QString>
#include <QStringList>

/// What the command line asks of the program: `quorvel [FILE]`, or an
/// answer on standard output for --help and --version.
struct CommandLine {
    /// Set for --help and --version (and for a command line in error): the
    /// program prints answer (to standard error when failed) and ends with
    /// exitCode, without opening a window.
    bool answered = false;
    bool failed = false;
    int exitCode = 0;
    QString answer;
    /// The file to load after the start, or empty.
    QString file;
};

/// The exit status of a command line in error (an unknown option, more than
/// one file), as command-line programs use it for wrong usage.
inline constexpr int UsageExitCode = 2;

/// Reads the program's arguments (the program's name first). Options that Qt
/// takes for itself (-platform, -style, ...) are not known here: parse the
/// arguments that WithoutQtOptions leaves. The program's name and version in
/// the answers are the application's.
CommandLine ParseCommandLine(const QStringList& arguments);

/// The arguments without the options that Qt's application object takes for
/// itself (with their values), so that the program's own can be checked
/// before there is a window system to ask. Everything after "--" stays.
QStringList WithoutQtOptions(const QStringList& arguments);
