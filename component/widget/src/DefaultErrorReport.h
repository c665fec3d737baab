#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <QString>

#include <functional>

namespace zelm {

/// Reports an error the way a program's default error handling would: for a
/// QApplication, a critical message box titled with the application's
/// display name, showing ErrorBoxText(message), with one OK button; returns
/// when the user confirms it. Without a QApplication it is logged as a
/// critical message.
ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT void ReportErrorByDefault(const QString& message);

/// Runs handling; an exception escaping it is reported by
/// ReportErrorByDefault and goes no further, so it never unwinds through the
/// Qt frames that called handling.
ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT void RunReportingErrors(const std::function<void()>& handling);

} // namespace zelm
