#pragma once

#include <Zelm/OutlineCore/Exceptions.h>

#include <QApplication>
#include <QString>

#include <concepts>
#include <exception>
#include <optional>
#include <utility>

/// The application object. It is where the program's errors end up: an
/// exception that escapes a handler is shown in an error box titled with the
/// application's title, and the program goes on. No other code of the program
/// catches.
///
/// Handlers bound to events run through Dispatch (see Dispatched), which
/// reports the error where the event was dispatched, before it could unwind
/// through Qt's frames, which are built without exception support and would
/// skip their clean-ups. notify() catches whatever else escapes an event's
/// handling.
class Application : public QApplication {
public:
    /// The application object; Qt takes its own options from the arguments.
    Application(int& argc, char** argv);
    ~Application() override;

    /// Delivers an event; an exception escaping its handler is reported.
    bool notify(QObject* receiver, QEvent* event) override;

    /// Runs handler the way the loop runs an event's handler: an exception
    /// that escapes it is shown in the error box, and the caller goes on.
    template <class Handler>
    static void Dispatch(Handler&& handler);

    /// The title of the running program: TitleOf its executable's file name.
    static QString Title();
    /// A title from an executable's file name: the name up to its first ".",
    /// the first character in upper case and every letter after it in lower
    /// case ("quorvel" and "QUORVEL.exe" give "Quorvel").
    static QString TitleOf(const QString& executableFileName);

    /// An error message as the error box shows it: with a "." appended when
    /// its last character sorts after "." (a letter, a digit), else unchanged.
    static QString MessageText(const QString& message);

    /// The error box: critical icon, one OK button, the application's title
    /// and MessageText(message); returns when the user confirms it.
    static void ShowException(const QString& message);
};

/// A handler bound for dispatch: called with an event's arguments, it runs
/// handler with them through Application::Dispatch.
template <class Handler>
auto Dispatched(Handler handler)
{
    // Constrained, so that a signal's connection finds how many of its
    // arguments the handler takes.
    return [handler = std::move(handler)](auto&&... arguments)
        requires std::invocable<const Handler&, decltype(arguments)...>
    {
        Application::Dispatch([&] { handler(std::forward<decltype(arguments)>(arguments)...); });
    };
}

template <class Handler>
void Application::Dispatch(Handler&& handler)
{
    // The box is shown once the exception is done with, so that a nested
    // loop never runs inside a catch block.
    std::optional<QString> message;
    try {
        std::forward<Handler>(handler)();
    } catch (const zelm::Exception& error) {
        // The UTF-16 message keeps every code unit; what() would not.
        message = QString::fromStdU16String(error.Message());
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    }
    if (message)
        ShowException(*message);
}
