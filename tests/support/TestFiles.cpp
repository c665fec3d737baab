/*
 * Encodes outlines and lines through OutlineBytes and LinesBytes and writes them with one shared
 * helper, WriteOrFail, which hands the path back so that a write can sit inside a larger call.
 */
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

namespace support {

bool WriteBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    // A short write counts as failure, and flush brings out errors that buffered data would
    // otherwise hide until close.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
        && file.flush();
}

QByteArray ReadBytes(const QString& fileName)
{
    QFile file(fileName);
    // The placeholder keeps a file that cannot be opened distinct from an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return file.readAll();
}

namespace {

QString WriteOrFail(const QString& path, const QByteArray& bytes)
{
    if (!WriteBytes(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

QString WriteOutline(const QString& path, const QString& notation, Mark mark)
{
    return WriteOrFail(path, OutlineBytes(notation, mark));
}

QString WriteOutline(const QTemporaryDir& folder, const QString& name, const QString& notation, Mark mark)
{
    return WriteOutline(folder.filePath(name), notation, mark);
}

QString WriteLines(const QString& path, const QStringList& lines, Mark mark)
{
    return WriteOrFail(path, LinesBytes(lines, mark));
}

} // namespace support
