#include "Application.h"

#include <Zelm/SearchTreeview/ErrorText.h>
#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <QFileInfo>
#include <QMessageBox>

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The tree's search box rebuilds from inside the edit's signal: its
    // errors are reported there, like a handler's.
    zelm::TZelmSearchTreeview::SetEventDispatcher([](const std::function<void()>& handling) { Dispatch(handling); });
}

Application::~Application()
{
    zelm::TZelmSearchTreeview::SetEventDispatcher({});
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Reported means handled: the event reached its handler, which ended.
    bool handled = true;
    Dispatch([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

QString Application::Title()
{
    return TitleOf(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString Application::TitleOf(const QString& executableFileName)
{
    const qsizetype dot = executableFileName.indexOf(u'.');
    const QString name = dot < 0 ? executableFileName : executableFileName.left(dot);
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() + name.mid(1).toLower();
}

QString Application::MessageText(const QString& message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void Application::ShowException(const QString& message)
{
    // The box lays out at most a bounded prefix of a long message (an item's
    // text may be megabytes); the exception keeps it whole.
    QMessageBox box(QMessageBox::Critical, Title(), MessageText(zelm::ErrorBoxText(message)), QMessageBox::Ok);
    // A message may hold anything a file holds; it is never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
