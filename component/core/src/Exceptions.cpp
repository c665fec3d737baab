/*
 * Converts an exception's UTF-16 message to UTF-8 once, at construction.
 */
#include <Zelm/OutlineCore/Exceptions.h>

#include "TextConversion.h"

namespace zelm {

Exception::Exception(std::u16string message)
    : message_(std::move(message)), utf8_(Utf16ToUtf8(message_))
{
}

} // namespace zelm
