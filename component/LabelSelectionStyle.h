#pragma once

#include <QProxyStyle>

/// The application's style, except that item views never paint the selection
/// behind the branch area: in the searchable tree only a label shows it.
class LabelSelectionStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};
