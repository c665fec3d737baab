// The stream forms of loading and saving: the bytes of an outline file read
// from or written to any open QIODevice, decoded and encoded by the core as
// the file forms do, with the device's own errors.
#include "SearchTreeviewPrivate.h"

#include <Zelm/OutlineCore/Exceptions.h>
#include <Zelm/OutlineCore/OutlineReader.h>
#include <Zelm/OutlineCore/OutlineWriter.h>

#include <QBuffer>
#include <QFileDevice>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string_view>
#include <system_error>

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

QString OutOfMemory()
{
    return QString::fromStdString(std::generic_category().message(ENOMEM));
}

/// Everything the device gives until its end. A sequential device (a
/// process, a socket) is waited on until it says no more will come.
QByteArray ReadToEnd(QIODevice& stream)
{
    // One piece of the size left where the device knows it, so that a large
    // outline is neither copied from piece to piece nor grown step by step.
    const qint64 left = stream.isSequential() ? 0 : stream.size() - stream.pos();
    QByteArray bytes;
    qsizetype filled = 0;
    for (;;) {
        const qsizetype room = std::max<qsizetype>(left + 1 - filled, 64 * 1024);
        if (bytes.size() - filled < room)
            bytes.resize(filled + room);
        const qint64 got = stream.read(bytes.data() + filled, bytes.size() - filled);
        if (got < 0)
            throw EFReadError(StreamErrorMessage("read", stream, stream.errorString()));
        filled += got;
        if (got == 0 && (!stream.isSequential() || !stream.waitForReadyRead(-1)))
            break;
    }
    bytes.truncate(filled);
    // A file device that failed may have said so only in its error state.
    if (const auto* file = qobject_cast<const QFileDevice*>(&stream); file && file->error() != QFileDevice::NoError)
        throw EFReadError(StreamErrorMessage("read", stream, stream.errorString()));
    return bytes;
}

/// Writes all of bytes, and waits until a device that buffers them (a
/// file, a process, a socket) has passed them on.
void WriteAll(QIODevice& stream, const std::string& bytes)
{
    const auto fail = [&stream] { throw EFWriteError(StreamErrorMessage("write", stream, stream.errorString())); };
    qint64 done = 0;
    const auto size = static_cast<qint64>(bytes.size());
    while (done < size) {
        const qint64 written = stream.write(bytes.data() + done, size - done);
        if (written < 0 || (written == 0 && !stream.waitForBytesWritten(-1)))
            fail();
        done += written;
    }
    if (auto* file = qobject_cast<QFileDevice*>(&stream)) {
        if (!file->flush())
            fail();
        return;
    }
    while (stream.bytesToWrite() > 0) {
        if (!stream.waitForBytesWritten(-1) && stream.bytesToWrite() > 0)
            fail();
    }
}

} // namespace

void TZelmSearchTreeviewPrivate::requireWholeOutline() const
{
    // After a level error the tree holds the lines before it only.
    if (!FSourceLines->Editable())
        throw EEditError(u"The tree is incomplete after a level error: it is not saved");
}

void TZelmSearchTreeview::LoadFromStream(QIODevice* stream)
{
    if (!stream->isReadable())
        throw EFReadError(StreamErrorMessage("read", *stream, stream->errorString()));
    // Read and decoded whole before anything changes: a failed read leaves
    // the tree and its lines as they were.
    OutlineLines lines;
    try {
        // A QBuffer's bytes are in memory already: they are read in place.
        auto* buffer = qobject_cast<QBuffer*>(stream);
        const QByteArray bytes = buffer ? buffer->data() : ReadToEnd(*stream);
        const qsizetype from = buffer ? std::min(buffer->pos(), bytes.size()) : 0;
        lines = DecodeOutline(std::string_view(bytes.constData() + from, static_cast<std::size_t>(bytes.size() - from)));
        if (buffer)
            buffer->seek(bytes.size());
    } catch (const std::bad_alloc&) {
        throw EFReadError(StreamErrorMessage("read", *stream, OutOfMemory()));
    }
    d->takeLines(std::move(lines));
}

void TZelmSearchTreeview::SaveToStream(QIODevice* stream)
{
    if (SearchMode())
        return;
    d->requireWholeOutline();
    if (!stream->isWritable())
        throw EFWriteError(StreamErrorMessage("write", *stream, stream->errorString()));
    std::string bytes;
    try {
        bytes = EncodeOutline(d->model->Tree());
    } catch (const std::bad_alloc&) {
        throw EFWriteError(StreamErrorMessage("write", *stream, OutOfMemory()));
    }
    // A QBuffer takes the whole outline in one step, not growing by pieces.
    if (auto* buffer = qobject_cast<QBuffer*>(stream))
        buffer->buffer().reserve(std::max(buffer->pos() + static_cast<qint64>(bytes.size()), buffer->size()));
    WriteAll(*stream, bytes);
}

} // namespace zelm
