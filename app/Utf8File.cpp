#include "Utf8File.h"

#include <Zelm/OutlineCore/Utf8Text.h>

#include <QFile>
#include <QtEndian>

namespace {

/// Enough of a file to tell UTF-16 from UTF-8 text.
constexpr qint64 headSize = 64 * 1024;

std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

std::optional<QByteArray> ReadUtf8File(const QString& path)
{
    QFile file(path);
    // Only regular files: a pipe or a device is for the load to refuse.
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return std::nullopt;
    QByteArray bytes = file.read(headSize);
    if (file.error() != QFileDevice::NoError || !zelm::LooksLikeUtf8Text(View(bytes), file.atEnd()))
        return std::nullopt;
    if (!file.atEnd()) {
        bytes += file.readAll();
        if (file.error() != QFileDevice::NoError || !zelm::LooksLikeUtf8Text(View(bytes)))
            return std::nullopt;
    }
    return bytes;
}

QByteArray Utf8ToOutlineBytes(const QByteArray& utf8)
{
    const std::u16string text = zelm::DecodeUtf8Text(View(utf8));
    QByteArray bytes(static_cast<qsizetype>(text.size() * 2), Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.data(), static_cast<qsizetype>(text.size()), bytes.data());
    return bytes;
}
