#include "DefaultErrorReport.h"

#include <Zelm/OutlineCore/Exceptions.h>
#include <Zelm/SearchTreeview/ErrorText.h>

#include <QApplication>
#include <QMessageBox>
#include <QtGlobal>

#include <exception>
#include <optional>

namespace zelm {

void ReportErrorByDefault(const QString& message)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qCritical("%s", qUtf8Printable(message));
        return;
    }
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), ErrorBoxText(message),
                    QMessageBox::Ok);
    // A message may hold anything a file holds; it is never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void RunReportingErrors(const std::function<void()>& handling)
{
    // The box is shown once the exception is done with, so that its nested
    // event loop never runs inside a catch block.
    std::optional<QString> message;
    try {
        handling();
    } catch (const Exception& error) {
        message = QString::fromStdU16String(error.Message()); // every code unit, which what() would not keep
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    }
    if (message)
        ReportErrorByDefault(*message);
}

} // namespace zelm
