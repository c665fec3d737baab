#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <QString>

namespace zelm {

/// The most code units of an error message that an error box shows.
inline constexpr qsizetype ErrorTextLimit = 300;

/// An error message as an error box shows it: whole when it holds at most
/// ErrorTextLimit code units, else its first ErrorTextLimit units (a
/// surrogate pair is never split) followed by "…", and by the message's
/// closing double quote when it ended with one, so that an item text of any
/// length reads as a cut-off quotation. The exception keeps its whole
/// message; only what is laid out on the screen is bounded.
ZELM_SEARCHTREEVIEW_EXPORT QString ErrorBoxText(const QString& message);

} // namespace zelm
