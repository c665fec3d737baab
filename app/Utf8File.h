#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// The bytes of a file that looks like UTF-8 text rather than an outline
/// file (no UTF-16 mark, no zero byte, valid UTF-8: see LooksLikeUtf8Text),
/// or nothing: for any other file, and for one that cannot be read, which
/// the ordinary load then reports. A UTF-16 file is told by its first bytes,
/// without reading the rest.
std::optional<QByteArray> ReadUtf8File(const QString& path);

/// The UTF-8 text of such a file as an outline file's bytes: UTF-16LE,
/// without a mark. Throws EFReadError for bytes that are not UTF-8.
QByteArray Utf8ToOutlineBytes(const QByteArray& utf8);
