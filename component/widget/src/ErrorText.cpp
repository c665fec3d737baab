/*
 * Shortens an over-long message for display, ending it with an ellipsis.
 */
#include <Zelm/SearchTreeview/ErrorText.h>

namespace zelm {

QString ErrorBoxText(const QString& message)
{
    if (message.size() <= ErrorTextLimit)
        return message;
    qsizetype kept = ErrorTextLimit;
    // Cutting between the two halves would leave a lone surrogate.
    if (message.at(kept - 1).isHighSurrogate() && message.at(kept).isLowSurrogate())
        --kept;
    QString shown = message.left(kept) + QChar(0x2026);
    if (message.endsWith(u'"'))
        shown += u'"';
    return shown;
}

} // namespace zelm
