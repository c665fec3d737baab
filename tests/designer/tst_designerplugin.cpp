// The Qt Designer plugin: it describes the tree as the program's form lists
// it, creates the tree with every property a form sets, and QUiLoader builds
// a form with the tree bound to the search box the form names.
//
// The tree this suite sees comes from the plugin, reached through Qt's
// meta-object system only, as a program that loads forms at run time reaches
// it: in a static build the plugin holds its own copy of the library.

#include "support/SampleOutlines.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDesignerCustomWidgetInterface>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUiLoader>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

/// A custom-widget entry of a form: its class, base class and header.
struct CustomWidgetEntry {
    QString className;
    QString extends;
    QString header;
    QString headerLocation;
    bool operator==(const CustomWidgetEntry&) const = default;
};

QString describe(const CustomWidgetEntry& entry)
{
    return QStringLiteral("%1 : %2 <%3> (%4)").arg(entry.className, entry.extends, entry.header, entry.headerLocation);
}

/// The custom-widget entry for className in a form's XML; empty if none.
CustomWidgetEntry customWidgetEntry(const QString& xml, const QString& className)
{
    QXmlStreamReader reader(xml);
    CustomWidgetEntry entry;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"customwidget") {
            entry = {};
        } else if (reader.name() == u"class") {
            entry.className = reader.readElementText();
        } else if (reader.name() == u"extends") {
            entry.extends = reader.readElementText();
        } else if (reader.name() == u"header") {
            entry.headerLocation = reader.attributes().value(QLatin1String("location")).toString();
            entry.header = reader.readElementText();
            if (entry.className == className)
                return entry;
        }
    }
    return {};
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

/// The shown rows of a tree view below parent, top to bottom: its model's
/// items whose ancestors the view reports expanded.
QStringList rows(const QTreeView* tree, const QModelIndex& parent = {})
{
    QStringList texts;
    const QAbstractItemModel* model = tree->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        texts << index.data().toString();
        if (tree->isExpanded(index))
            texts << rows(tree, index);
    }
    return texts;
}

} // namespace

class DesignerPluginTest : public QObject {
    Q_OBJECT

private:
    QPluginLoader loader_{QStringLiteral(ZELM_DESIGNER_PLUGIN)};
    QDesignerCustomWidgetInterface* plugin_ = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        QObject* instance = loader_.instance();
        QVERIFY2(instance, qPrintable(loader_.errorString()));
        plugin_ = qobject_cast<QDesignerCustomWidgetInterface*>(instance);
        QVERIFY(plugin_);
    }

    void describesTheWidget()
    {
        QCOMPARE(plugin_->name(), QStringLiteral("zelm::TZelmSearchTreeview"));
        QCOMPARE(plugin_->group(), QStringLiteral("Zelm"));
        QVERIFY(!plugin_->toolTip().isEmpty());
        QVERIFY(!plugin_->whatsThis().isEmpty());
        QCOMPARE(plugin_->includeFile(), QStringLiteral("Zelm/SearchTreeview/zelmSearchTreeview.h"));
        QVERIFY(!plugin_->isContainer());

        const QString xml = plugin_->domXml();
        QXmlStreamReader reader(xml);
        QVERIFY(reader.readNextStartElement() && reader.name() == u"ui");
        QVERIFY(reader.readNextStartElement() && reader.name() == u"widget");
        QCOMPARE(reader.attributes().value(QLatin1String("class")).toString(), plugin_->name());
        const CustomWidgetEntry entry = customWidgetEntry(xml, plugin_->name());
        QCOMPARE(describe(entry), describe({plugin_->name(), u"QTreeView"_s, plugin_->includeFile(), u"global"_s}));
    }

    // The widget box shows the program's picture for it.
    void widgetBoxIcon()
    {
        const QIcon icon = plugin_->icon();
        QVERIFY(!icon.isNull());
        const QImage ours(QStringLiteral(QUORVEL_SOURCE_DIR "/app/resources/quorvel.png"));
        QCOMPARE(icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32),
                 ours.convertToFormat(QImage::Format_ARGB32));
    }

    // A new tree's SearchBoxName is marked untranslatable, so that uic sets
    // the name as it is rather than through translate().
    void searchBoxNameIsNotTranslated()
    {
        QXmlStreamReader reader(plugin_->domXml());
        bool found = false;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"property"
                && reader.attributes().value(QLatin1String("name")) == u"SearchBoxName") {
                QVERIFY(reader.readNextStartElement() && reader.name() == u"string");
                QCOMPARE(reader.attributes().value(QLatin1String("notr")).toString(), QStringLiteral("true"));
                found = true;
            }
        }
        QVERIFY(!reader.hasError());
        QVERIFY(found);
    }

    // The program's form lists the tree exactly as a form made in Designer does.
    void programsFormListsTheWidgetAsThePluginDoes()
    {
        const QString form = readText(QStringLiteral(QUORVEL_SOURCE_DIR "/app/QuorvelMain.ui"));
        QVERIFY(!form.isEmpty());
        QCOMPARE(describe(customWidgetEntry(form, plugin_->name())),
                 describe(customWidgetEntry(plugin_->domXml(), plugin_->name())));
    }

    // Every property a form sets shows in the property editor and holds what
    // it is set to.
    void formProperties_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("Indent") << "Indent" << QVariant(31);
        QTest::newRow("HideSelection") << "HideSelection" << QVariant(false);
        QTest::newRow("ShowButtons") << "ShowButtons" << QVariant(false);
        QTest::newRow("ShowRoot") << "ShowRoot" << QVariant(false);
        QTest::newRow("RowSelect") << "RowSelect" << QVariant(true);
        QTest::newRow("ToolTips") << "ToolTips" << QVariant(false);
        QTest::newRow("HotTrack") << "HotTrack" << QVariant(true);
        QTest::newRow("MultiSelect") << "MultiSelect" << QVariant(true);
        QTest::newRow("AutoExpand") << "AutoExpand" << QVariant(true);
        QTest::newRow("ShowLines") << "ShowLines" << QVariant(false);
        QTest::newRow("RightClickSelect") << "RightClickSelect" << QVariant(true);
        QTest::newRow("SearchBoxName") << "SearchBoxName" << QVariant(QStringLiteral("searchBox"));
        QTest::newRow("HighlightMatches") << "HighlightMatches" << QVariant(true);
        QTest::newRow("EmptyText") << "EmptyText" << QVariant(QStringLiteral("No matches"));
        QTest::newRow("KeepCurrentOnClear") << "KeepCurrentOnClear" << QVariant(true);
        QTest::newRow("ChangeDelay") << "ChangeDelay" << QVariant(250);
    }
    void formProperties()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QWidget parent;
        QWidget* tree = plugin_->createWidget(&parent);
        QVERIFY(tree);
        QCOMPARE(tree->parent(), &parent);
        QVERIFY(tree->inherits("zelm::TZelmSearchTreeview"));
        const QMetaObject* meta = tree->metaObject();
        const int index = meta->indexOfProperty(qPrintable(property));
        QVERIFY2(index >= 0, "no such property");
        const QMetaProperty metaProperty = meta->property(index);
        QVERIFY(metaProperty.isDesignable());
        QVERIFY(metaProperty.isWritable());
        QVERIFY(metaProperty.isStored());
        QVERIFY(tree->property(qPrintable(property)) != value); // the value is no default
        QVERIFY(tree->setProperty(qPrintable(property), value));
        QCOMPARE(tree->property(qPrintable(property)), value);
    }

    // What a form cannot set stays out of the property editor.
    void pointersAndStateAreNotDesignable()
    {
        QWidget parent;
        const QMetaObject* meta = plugin_->createWidget(&parent)->metaObject();
        for (const char* name : {"SearchBox", "SearchMode"}) {
            const int index = meta->indexOfProperty(name);
            QVERIFY2(index >= 0, name);
            QVERIFY2(!meta->property(index).isDesignable(), name);
        }
    }

    void formBuiltByQUiLoader()
    {
        QUiLoader uiLoader;
        uiLoader.clearPluginPaths(); // only this build's plugin
        uiLoader.addPluginPath(QFileInfo(loader_.fileName()).absolutePath());
        QVERIFY(uiLoader.availableWidgets().contains(plugin_->name()));

        QFile form(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/designer/SearchForm.ui"));
        QVERIFY(form.open(QIODevice::ReadOnly));
        std::unique_ptr<QWidget> window(uiLoader.load(&form));
        QVERIFY2(window, qPrintable(uiLoader.errorString()));
        auto* tree = window->findChild<QTreeView*>(QStringLiteral("tree"));
        auto* searchBox = window->findChild<QLineEdit*>(QStringLiteral("searchBox"));
        QVERIFY(tree && searchBox);
        QVERIFY(tree->inherits("zelm::TZelmSearchTreeview"));
        QCOMPARE(tree->property("Indent"), QVariant(24));
        QCOMPARE(tree->property("RowSelect"), QVariant(true));
        QCOMPARE(tree->property("SearchBoxName"), QVariant(QStringLiteral("searchBox")));

        QTemporaryDir folder;
        const QString outline = support::WriteOutline(folder, u"a.txt"_s, support::outlineA);
        QVERIFY(QMetaObject::invokeMethod(tree, "LoadFromFile", Q_ARG(QString, outline)));
        const QStringList topLevel = {u"Colors"_s, u"Fruits"_s, u"Tools"_s};
        QCOMPARE(rows(tree), topLevel);

        window->show(); // binds the named search box
        QCOMPARE(tree->property("SearchBox").value<QLineEdit*>(), searchBox);
        QTest::keyClicks(searchBox, u"cherry"_s);
        QCOMPARE(tree->property("SearchMode"), QVariant(true));
        QCOMPARE(rows(tree), QStringList({u"Fruits"_s, u"Cherry"_s, u"Red cherry"_s, u"Black cherry"_s}));
        searchBox->clear();
        QCOMPARE(tree->property("SearchMode"), QVariant(false));
        QCOMPARE(rows(tree), topLevel);
    }

    // A set property takes the names a form gives, scoped as Designer writes them.
    void multiSelectStyleFromAForm()
    {
        QUiLoader uiLoader;
        uiLoader.clearPluginPaths();
        uiLoader.addPluginPath(QFileInfo(loader_.fileName()).absolutePath());
        QByteArray form = R"(<ui version="4.0"><widget class="zelm::TZelmSearchTreeview" name="tree">
            <property name="MultiSelect"><bool>true</bool></property>
            <property name="MultiSelectStyle">
             <set>zelm::TZelmSearchTreeview::msShiftSelect|zelm::TZelmSearchTreeview::msSiblingOnly</set>
            </property></widget></ui>)";
        QBuffer buffer(&form);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        std::unique_ptr<QWidget> tree(uiLoader.load(&buffer));
        QVERIFY2(tree, qPrintable(uiLoader.errorString()));
        const QMetaProperty style = tree->metaObject()->property(tree->metaObject()->indexOfProperty("MultiSelectStyle"));
        QVERIFY(style.isFlagType() && style.isDesignable());
        QCOMPARE(QByteArray(style.enumerator().valueToKeys(style.read(tree.get()).toInt())),
                 QByteArray("msShiftSelect|msSiblingOnly"));
    }
};

QTEST_MAIN(DesignerPluginTest)
#include "tst_designerplugin.moc"
