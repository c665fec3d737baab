#pragma once

// Real files for the suites: outlines written as bytes, files read back.

#include "OutlineNotation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTemporaryDir;

namespace support {

/// Writes bytes as the whole file; false when that fails.
bool WriteBytes(const QString& fileName, const QByteArray& bytes);

/// The file's bytes, or "<missing>" when it cannot be opened.
QByteArray ReadBytes(const QString& fileName);

/// Writes an outline in notation as an outline file (one tab per level,
/// CR LF) and gives its path; a file that cannot be written ends the test
/// program.
QString WriteOutline(const QString& path, const QString& notation, Mark mark = Mark::None);
/// The same, as the file name in a temporary folder.
QString WriteOutline(const QTemporaryDir& folder, const QString& name, const QString& notation,
                     Mark mark = Mark::None);
/// Writes lines, indentation included, as an outline file and gives its path.
QString WriteLines(const QString& path, const QStringList& lines, Mark mark = Mark::None);

} // namespace support
