/*
 * Answers a single style hint itself, with 0, and passes every other hint on to QProxyStyle.
 */
#include "LabelSelectionStyle.h"

int LabelSelectionStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                   QStyleHintReturn* returnData) const
{
    if (hint == SH_ItemView_ShowDecorationSelected)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
