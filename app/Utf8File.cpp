#include "Utf8File.h"

#include <Zelm/OutlineCore/Utf8Text.h>

#include <QFile>

namespace {

/// Enough of a file to tell UTF-16 from UTF-8 text.
constexpr qint64 headSize = 64 * 1024;

std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

bool LooksLikeUtf8File(const QString& path)
{
    QFile file(path);
    // Only regular files: a pipe or a device is for the load to refuse.
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return false;
    QByteArray bytes = file.read(headSize);
    if (file.error() != QFileDevice::NoError || !zelm::LooksLikeUtf8Text(View(bytes), file.atEnd()))
        return false;
    if (!file.atEnd()) {
        bytes += file.readAll();
        if (file.error() != QFileDevice::NoError || !zelm::LooksLikeUtf8Text(View(bytes)))
            return false;
    }
    return true;
}
