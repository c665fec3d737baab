// The stream forms of loading and saving, on top of the file forms: the
// text goes through a file in a temporary folder, so that a stream is read
// and written exactly as a file is, with the same checks and errors.
#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <Zelm/OutlineCore/Exceptions.h>

#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

namespace zelm {

namespace {

/// A stream error's message: the file it reads or writes when it has one,
/// and the device's own reason.
std::u16string StreamErrorMessage(const char* verb, const QIODevice& stream, const QString& reason)
{
    const auto* file = qobject_cast<const QFileDevice*>(&stream);
    const QString name = file ? file->fileName() : QString();
    const QString subject = name.isEmpty() ? QStringLiteral("stream") : QStringLiteral("file \"%1\"").arg(name);
    return QStringLiteral("Cannot %1 %2. %3").arg(QLatin1StringView(verb), subject, reason).toStdU16String();
}

/// The folder for one load or save; its file is the outline's.
QString OutlineFileIn(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("outline"));
}

} // namespace

void TZelmSearchTreeview::LoadFromStream(QIODevice* stream)
{
    if (!stream->isReadable())
        throw EFReadError(StreamErrorMessage("read", *stream, stream->errorString()));
    const QByteArray bytes = stream->readAll();
    // Only a file device tells a failed read from the end of its data.
    if (const auto* file = qobject_cast<const QFileDevice*>(stream); file && file->error() != QFileDevice::NoError)
        throw EFReadError(StreamErrorMessage("read", *stream, stream->errorString()));
    QTemporaryDir folder;
    QFile copy(OutlineFileIn(folder));
    if (!folder.isValid() || !copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.flush())
        throw EFReadError(StreamErrorMessage("read", *stream, folder.isValid() ? copy.errorString() : folder.errorString()));
    copy.close();
    LoadFromFile(copy.fileName());
}

void TZelmSearchTreeview::SaveToStream(QIODevice* stream)
{
    if (SearchMode())
        return;
    QTemporaryDir folder;
    if (!folder.isValid())
        throw EFWriteError(StreamErrorMessage("write", *stream, folder.errorString()));
    SaveToFile(OutlineFileIn(folder));
    QFile written(OutlineFileIn(folder));
    if (!written.open(QIODevice::ReadOnly))
        throw EFWriteError(StreamErrorMessage("write", *stream, written.errorString()));
    const QByteArray bytes = written.readAll();
    if (!stream->isWritable() || stream->write(bytes) != bytes.size())
        throw EFWriteError(StreamErrorMessage("write", *stream, stream->errorString()));
}

} // namespace zelm
