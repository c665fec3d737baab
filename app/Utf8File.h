#pragma once

#include <QString>

/// Whether a file looks like UTF-8 text rather than an outline file (no
/// UTF-16 mark, no zero byte, valid UTF-8: see LooksLikeUtf8Text); false for
/// any other file, and for one that cannot be read, which the load then
/// reports. A UTF-16 file is told by its first bytes, without reading the
/// rest. The load itself reads it again, with every check of a load.
bool LooksLikeUtf8File(const QString& path);
