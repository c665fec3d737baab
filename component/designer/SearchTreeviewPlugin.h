#pragma once

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace zelm {

/// Puts TZelmSearchTreeview into Qt Designer's widget box, in the group
/// "Zelm", and lets QUiLoader create it from a form. A form sets the tree's
/// properties in the property editor and names its search box with
/// SearchBoxName.
class SearchTreeviewPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    explicit SearchTreeviewPlugin(QObject* parent = nullptr);

    /// The class a form names: zelm::TZelmSearchTreeview.
    QString name() const override;
    /// The widget box group: "Zelm".
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    /// The header the form's generated code includes, as <...>.
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    /// A new, empty tree.
    QWidget* createWidget(QWidget* parent) override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface* core) override;
    /// The widget as a new form gets it, and its custom-widget entry.
    QString domXml() const override;

private:
    bool initialized_ = false;
};

} // namespace zelm
