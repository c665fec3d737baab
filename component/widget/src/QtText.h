#pragma once

#include <QString>
#include <QStringView>

#include <string_view>

namespace zelm {

/// The core's UTF-16 text as a QString, unit for unit: unpaired surrogates and
/// a leading U+FEFF stay (QString::fromUtf16 would drop a byte-order mark).
inline QString ToQString(std::u16string_view text)
{
    return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

} // namespace zelm
