// The program in the user's language: run under LANG=de_DE.UTF-8 it shows
// its German translation and Qt's own for Qt's dialogs; under LANG=C and an
// English locale, the source texts unchanged. CTest runs this suite once
// for each, telling it in QUORVEL_EXPECTED_LANGUAGE which to expect.
#include "AppTestSupport.h"
#include "RadioGroup.h"
#include "Translations.h"

#include <QGroupBox>
#include <QRadioButton>

using namespace apptest;

namespace {

// The expectation comes from a variable of its own and not from QLocale: were the locale not to
// take effect, the tests would fail instead of expecting English texts.
bool German()
{
    return qEnvironmentVariable("QUORVEL_EXPECTED_LANGUAGE") == QStringLiteral("de");
}

} // namespace

// initTestCase installs the translators once for the process, and each test then builds its own
// window and picks the expected text through German().
class TestLanguages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // An unset variable would count as "not German", and the suite would quietly test the
        // English texts only.
        QVERIFY(!qEnvironmentVariableIsEmpty("QUORVEL_EXPECTED_LANGUAGE"));
        // This has to come before the first window, whose texts are looked up while it is being
        // built.
        InstallTranslations(*QCoreApplication::instance());
    }

    void windowTexts_data()
    {
        // The object name by which the widget is found. The two text columns hold what it shows
        // without and with the German translation.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("german");
        QTest::newRow("title") << "FormSearchTreeview" << "Quorvel[*]" << "Quorvel[*]"; // the mark of unsaved edits
        QTest::newRow("label") << "LabelSearchBox" << "Search Box" << "Suchfeld";
        QTest::newRow("load") << "btnLoad" << "Load from file" << "Aus Datei laden";
        QTest::newRow("save") << "btnSave" << "Save to file" << "In Datei speichern";
        QTest::newRow("radio group") << "RadioGroupSelect" << "Select file" << "Datei w\u00E4hlen";
        QTest::newRow("radio item 0") << "Item0" << "ToolPalette data" << "ToolPalette";
        QTest::newRow("radio item 1") << "Item1" << "Multi-level data" << "Mehrstufig";
    }
    void windowTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, source);
        QFETCH(QString, german);
        TFormSearchTreeview window;
        const QString expected = German() ? german : source;
        // findChild() searches below the window and never returns the window itself, so the title
        // row is recognised by its name.
        QWidget* widget = name == window.objectName() ? &window : window.findChild<QWidget*>(name);
        QVERIFY(widget);
        QString shown;
        // Each kind of widget keeps its text in a different property. The window is none of these
        // kinds and falls through to its title.
        if (const auto* label = qobject_cast<QLabel*>(widget))
            shown = label->text();
        else if (const auto* button = qobject_cast<QAbstractButton*>(widget))
            shown = button->text();
        else if (const auto* group = qobject_cast<QGroupBox*>(widget))
            shown = group->title();
        else
            shown = widget->windowTitle();
        QCOMPARE(shown, expected);
        // The selection survives the translated items.
        QCOMPARE(window.RadioGroupSelect->ItemIndex(), 0);
    }

    void leafPanelAndNames()
    {
        TFormSearchTreeview window;
        const TTreeNode leaf = window.TV->TopLevelNode(0);
        // The handler is called directly, with the first top-level node in the part of the leaf:
        // only the wording around the node's text is looked at.
        window.TVLeafNodeChecked(window.TV, leaf);
        const QString text = leaf.Text();
        // For a node named Edit the panel reads „Edit“ ausgewählt in German and "Edit" selected
        // otherwise; the quotation marks are part of the translation.
        QCOMPARE(panel(window, 1), German() ? QStringLiteral("\u201E%1\u201C ausgew\u00E4hlt").arg(text)
                                            : u'"' + text + QStringLiteral("\" selected"));
        QCOMPARE(window.TV->accessibleName(), German() ? QStringLiteral("Gliederung") : QStringLiteral("Outline"));
        QCOMPARE(window.SearchBox->accessibleName(), German() ? QStringLiteral("Suchfeld") : QStringLiteral("Search Box"));
    }

    void qtsOwnDialog()
    {
        // Qt's file dialog, as "Load from file" shows it.
        TFormSearchTreeview window;
        QString cancel;
        QString lookIn;
        // The texts are read while the dialog is open, because btnLoadClick returns only after it
        // has closed. The two object names are those of Qt's own file dialog; if one were not
        // found, its string would stay empty and the comparison below would fail.
        ModalDriver driver{[&](QWidget* modal) {
            if (const auto* buttons = modal->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
                cancel = buttons->button(QDialogButtonBox::Cancel)->text();
            if (const auto* label = modal->findChild<QLabel*>(QStringLiteral("lookInLabel")))
                lookIn = label->text();
            // Cancelling lets btnLoadClick return without a file to load.
            qobject_cast<QDialog*>(modal)->reject();
        }};
        window.btnLoadClick(window.btnLoad);
        QVERIFY(driver.finished());
        QCOMPARE(cancel, German() ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel"));
        QCOMPARE(lookIn, German() ? QStringLiteral("Suchen in:") : QStringLiteral("Look in:"));
    }
};

QUORVEL_APP_TEST_MAIN(TestLanguages)
#include "tst_languages.moc"
