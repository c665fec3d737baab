#include "SearchTreeviewPlugin.h"

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <QIcon>

namespace zelm {

SearchTreeviewPlugin::SearchTreeviewPlugin(QObject* parent) : QObject(parent) {}

QString SearchTreeviewPlugin::name() const
{
    return QStringLiteral("zelm::TZelmSearchTreeview");
}

QString SearchTreeviewPlugin::group() const
{
    return QStringLiteral("Zelm");
}

QString SearchTreeviewPlugin::toolTip() const
{
    return QStringLiteral("Outline tree that filters itself as its search box changes");
}

QString SearchTreeviewPlugin::whatsThis() const
{
    return QStringLiteral(
        "Shows an outline file as a tree. Every change of the text in its search box (named by "
        "SearchBoxName) shows only the leaves containing that text, with their ancestors, expanded.");
}

QString SearchTreeviewPlugin::includeFile() const
{
    return QStringLiteral("Zelm/SearchTreeview/zelmSearchTreeview.h");
}

QIcon SearchTreeviewPlugin::icon() const
{
    // The Quorvel program's picture, from this plugin's own resources.
    return QIcon(QStringLiteral(":/zelm/designer/searchtreeview.png"));
}

bool SearchTreeviewPlugin::isContainer() const
{
    return false;
}

QWidget* SearchTreeviewPlugin::createWidget(QWidget* parent)
{
    return new TZelmSearchTreeview(parent);
}

bool SearchTreeviewPlugin::isInitialized() const
{
    return initialized_;
}

void SearchTreeviewPlugin::initialize(QDesignerFormEditorInterface* /*core*/)
{
    initialized_ = true;
}

QString SearchTreeviewPlugin::domXml() const
{
    // The header is global, so the generated code includes it as <...>, the
    // way a program reaches the installed headers. SearchBoxName names an
    // object: never translated, so uic must not wrap it in translate().
    return QStringLiteral(R"(<ui language="c++">
 <widget class="%1" name="searchTreeview">
  <property name="geometry">
   <rect>
    <x>0</x>
    <y>0</y>
    <width>200</width>
    <height>240</height>
   </rect>
  </property>
  <property name="SearchBoxName">
   <string notr="true"></string>
  </property>
 </widget>
 <customwidgets>
  <customwidget>
   <class>%1</class>
   <extends>QTreeView</extends>
   <header location="global">%2</header>
  </customwidget>
 </customwidgets>
</ui>
)")
        .arg(name(), includeFile());
}

} // namespace zelm
