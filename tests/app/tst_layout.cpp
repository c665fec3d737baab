// The main window as its form description lays it out: window properties,
// every control's place, size and text, fonts, the dialogs' set-up, the Tab
// order and what a resize moves.
#include "AppTestSupport.h"
#include "RadioGroup.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>

using namespace apptest;
using namespace Qt::StringLiterals;

namespace {

/// A widget's rectangle in the window's client coordinates.
QRect placeIn(const QWidget& window, const QWidget* widget)
{
    // The controls lie in the central widget and not directly in the window. mapTo() adds up the
    // offsets in between, so the result does not depend on how deeply a widget is nested.
    return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}

// The tree and the status bar are none of these kinds and give an empty string, which is what
// their rows in controls_data expect.
QString textOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return QString();
}

// The sequence matters: creationOrder compares it with the order of the central widget's children.
// windowFont uses the same list as a plain set of names.
const QStringList placedControls{u"LabelSearchBox"_s, u"TV"_s, u"SearchBox"_s,
                                 u"btnLoad"_s, u"btnSave"_s, u"RadioGroupSelect"_s};

} // namespace

// Windows are built afresh in each test. Tests that look at positions show the window first and
// wait for it, because layouts and the size grip settle only then; tests of plain properties do
// without.
class TestLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowProperties()
    {
        TFormSearchTreeview window;
        QCOMPARE(window.objectName(), QStringLiteral("FormSearchTreeview"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Quorvel[*]")); // shown as "Quorvel" until an edit marks it
        QCOMPARE(window.size(), QSize(247, 466)); // the client area: Qt's size excludes the frame
        QCOMPARE(window.backgroundRole(), QPalette::Button);
        // Sizeable.
        QVERIFY(window.minimumSize().width() < 247 && window.minimumSize().height() < 466);
        // QWIDGETSIZE_MAX is Qt's value for "no upper limit".
        QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        // No place of its own: the window system chooses.
        QVERIFY(!window.testAttribute(Qt::WA_Moved));
    }

    void windowFont()
    {
        TFormSearchTreeview window;
        // family() returns the name asked for, so this holds also where Tahoma is not installed
        // and another font is drawn in its place.
        QCOMPARE(window.font().family(), QStringLiteral("Tahoma"));
        // pixelSize() is -1 for a font set in points. The 11 therefore also shows that the size is
        // fixed in pixels and does not follow the screen's resolution.
        QCOMPARE(window.font().pixelSize(), 11);
        QVERIFY(!window.font().bold() && !window.font().italic() && !window.font().underline()
                && !window.font().strikeOut());
        for (const QString& name : placedControls) {
            const auto* control = window.findChild<QWidget*>(name);
            QVERIFY2(control, qPrintable(name));
            QVERIFY2(control->font() == window.font(), qPrintable(name));
        }
        // The status bar keeps the system's status-bar font.
        QCOMPARE(window.StatusBar->font(), QApplication::font("QStatusBar"));
        // If the two fonts were the same, the comparison above would prove nothing about the
        // status bar keeping its own.
        QVERIFY(window.StatusBar->font() != window.font());
        QCOMPARE(window.StatusBar->Panel(0)->font(), window.StatusBar->font());
    }

    void windowIcon()
    {
        TFormSearchTreeview window;
        const QImage ours(QStringLiteral(":/quorvel.png"));
        // A picture that fails to load has the size 0 x 0, so this also shows that the resource is
        // there.
        QCOMPARE(ours.size(), QSize(32, 32));
        QVERIFY(!window.windowIcon().isNull());
        const QImage shown = window.windowIcon().pixmap(QSize(32, 32)).toImage();
        // Images in different formats do not compare equal, and the way through a pixmap may
        // change the format, so both are brought to the same one first.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32), ours.convertToFormat(QImage::Format_ARGB32));
    }

    void windowIconAtEverySize()
    {
        // The designed picture at 32 x 32 (above), and the rendered sizes
        // for panels, docks and task switchers.
        TFormSearchTreeview window;
        // pixmap() can scale a larger picture down, so its size alone does not show that a size
        // was supplied. availableSizes() names those that were.
        const QList<QSize> sizes = window.windowIcon().availableSizes();
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
            QCOMPARE(window.windowIcon().pixmap(QSize(size, size)).size(), QSize(size, size));
        }
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");
        // The label is sized to its text: only its corner is fixed.
        QTest::newRow("LabelSearchBox") << "LabelSearchBox" << QRect(8, 10, -1, -1) << "Search Box";
        // The gaps come out at six pixels: the search box ends at 29 + 21 = 50 and the tree starts
        // at 56; the tree ends at 337 and the buttons start at 343; the right edge, 8 + 233 = 241,
        // is six short of 247.
        QTest::newRow("TV") << "TV" << QRect(8, 56, 233, 281) << "";
        QTest::newRow("SearchBox") << "SearchBox" << QRect(8, 29, 233, 21) << "";
        QTest::newRow("btnLoad") << "btnLoad" << QRect(8, 343, 105, 25) << "Load from file";
        QTest::newRow("btnSave") << "btnSave" << QRect(136, 343, 104, 25) << "Save to file";
        QTest::newRow("RadioGroupSelect") << "RadioGroupSelect" << QRect(8, 374, 232, 57) << "Select file";
        // The bar takes up the last 19 pixels of the height: 447 + 19 = 466.
        QTest::newRow("StatusBar") << "StatusBar" << QRect(0, 447, 247, 19) << "";
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto* control = window.findChild<QWidget*>(name);
        QVERIFY(control);
        QVERIFY(control->isVisible());
        const QRect actual = placeIn(window, control);
        QCOMPARE(actual.topLeft(), place.topLeft());
        // A width of -1 marks the label. Its size depends on the font in use, so it is compared
        // with its own size hint and not with a fixed number.
        if (place.width() < 0)
            QCOMPARE(control->size(), control->sizeHint());
        else
            QCOMPARE(actual.size(), place.size());
        QCOMPARE(textOf(control), text);
    }

    void labelShowsAllOfItsText()
    {
        TFormSearchTreeview window;
        const QFontMetrics metrics(window.LabelSearchBox->font());
        QVERIFY(window.LabelSearchBox->width() >= metrics.horizontalAdvance(window.LabelSearchBox->text()));
        // As plain text, a translated caption containing markup characters would be shown as
        // written.
        QCOMPARE(window.LabelSearchBox->textFormat(), Qt::PlainText);
        QVERIFY(!window.LabelSearchBox->buddy()); // tied to no control
    }

    void creationOrder()
    {
        TFormSearchTreeview window;
        QStringList created;
        // children() keeps the order in which the children were added. Objects that are not
        // widgets, such as a layout, are passed over; an additional widget would make the
        // comparison fail.
        for (const QObject* child : window.centralWidget()->children()) {
            if (child->isWidgetType())
                created << child->objectName();
        }
        QCOMPARE(created, placedControls);
    }

    void tree()
    {
        TFormSearchTreeview window;
        QCOMPARE(window.TV->Indent(), 19);
        QCOMPARE(window.TV->SearchBox(), window.SearchBox);
        // Every other property stays at the control's default.
        const TZelmSearchTreeview plain;
        // Compared with a newly made control and not with fixed values, so a changed default in
        // the control needs no change here.
        QCOMPARE(window.TV->HideSelection(), plain.HideSelection());
        QCOMPARE(window.TV->ShowButtons(), plain.ShowButtons());
        QCOMPARE(window.TV->ShowRoot(), plain.ShowRoot());
        QCOMPARE(window.TV->RowSelect(), plain.RowSelect());
        QCOMPARE(window.TV->MultiSelect(), plain.MultiSelect());
        QCOMPARE(window.TV->focusPolicy(), plain.focusPolicy());
    }

    void radioGroup()
    {
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TRadioGroup* group = window.RadioGroupSelect;
        QCOMPARE(group->title(), QStringLiteral("Select file"));
        QCOMPARE(group->Items(), QStringList({u"ToolPalette data"_s, u"Multi-level data"_s}));
        QCOMPARE(group->Columns(), 2);
        QCOMPARE(group->ItemIndex(), 0);
        QRadioButton* first = group->Button(0);
        QRadioButton* second = group->Button(1);
        // Checked before first use, as the lines below dereference both.
        QVERIFY(first && second);
        QVERIFY(first->isChecked());
        QVERIFY(!second->isChecked());
        // Side by side, each in its half of the frame.
        QCOMPARE(first->y(), second->y());
        // right() is the last pixel inside the button, so being smaller than the other's x() means
        // that the two do not overlap.
        QVERIFY(first->geometry().right() < second->x());
        // In a group 232 wide the middle is at 116: the first button must start before it, the
        // second at 108 or later. The 8 pixels leave room for the frame's margins.
        QVERIFY(first->x() < group->width() / 2 && second->x() >= group->width() / 2 - 8);
        QVERIFY(group->rect().contains(first->geometry()));
        QVERIFY(group->rect().contains(second->geometry()));
        QVERIFY(first->geometry().top() > group->fontMetrics().height() / 2); // below the caption
    }

    void statusBar()
    {
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TStatusBar* bar = window.StatusBar;
        // statusBar() would make a new bar if none had been set, so the same pointer shows that
        // the form's own bar is the window's.
        QCOMPARE(window.statusBar(), bar);
        QCOMPARE(bar->PanelCount(), 2);
        QCOMPARE(bar->Panel(0)->width(), 100);
        // The panels show file names and node texts, which may contain characters that a rich-text
        // label would take for markup.
        QCOMPARE(bar->Panel(0)->textFormat(), Qt::PlainText);
        QCOMPARE(bar->Panel(1)->textFormat(), Qt::PlainText);
        QVERIFY(bar->Panel(0)->geometry().right() < bar->Panel(1)->x());
        // The grip is made by the status bar itself and has no member in the form, so it is looked
        // up by type.
        const auto* grip = bar->findChild<QSizeGrip*>();
        QVERIFY(grip);
        QVERIFY(grip->isVisible());
        // The second panel reaches to the grip, which sits at the right end.
        QVERIFY(bar->Panel(1)->geometry().right() < grip->x());
        QVERIFY(grip->x() - bar->Panel(1)->geometry().right() <= 8);
        // width() - 1 is the bar's last pixel, so at most four pixels may lie between the grip and
        // the right edge.
        QVERIFY(bar->width() - 1 - grip->geometry().right() <= 4);
    }

    void dialogs()
    {
        TFormSearchTreeview window;
        // Holds Qt's defaults for the comparison in the loop below.
        const QFileDialog fresh;
        QFileDialog* open = window.FileOpenDialog;
        QFileDialog* save = window.FileSaveDialog;
        QVERIFY(open && save && open != save);
        // As children of the window, the dialogs are deleted with it.
        QCOMPARE(open->parent(), &window);
        QCOMPARE(save->parent(), &window);
        QVERIFY(!open->isVisible() && !save->isVisible());

        QCOMPARE(open->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(open->fileMode(), QFileDialog::AnyFile); // a name that does not exist is taken
        // Qt's own dialog is made of widgets, which is what lets tests find its parts and answer
        // it; a platform dialog has none to find.
        QCOMPARE(open->options(), QFileDialog::Options(QFileDialog::DontUseNativeDialog));

        QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(save->fileMode(), QFileDialog::AnyFile);
        // With DontConfirmOverwrite, Qt's dialog accepts the name of an existing file without
        // asking.
        QCOMPARE(save->options(), QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);

        for (const QFileDialog* dialog : {open, save}) {
            // No filters, default suffix or folder of their own.
            QCOMPARE(dialog->nameFilters(), fresh.nameFilters());
            QCOMPARE(dialog->defaultSuffix(), QString());
            QCOMPARE(dialog->sidebarUrls(), fresh.sidebarUrls());
        }
    }

    void tabOrder()
    {
        TFormSearchTreeview window;
        window.show();
        // Tab moves the focus only in an active window, and activation comes some time after
        // show().
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.TV->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), window.TV);

        // The order is a ring of five that starts after the tree and ends in it. The radio group
        // counts as one stop, its checked button; the second button is reached with the arrow
        // keys.
        const QList<QWidget*> order{window.SearchBox, window.btnLoad, window.btnSave,
                                    window.RadioGroupSelect->Button(0), window.TV};
        for (QWidget* next : order) {
            // The key goes to whichever widget has the focus at that moment, so a wrong step shows
            // at once and not at the end of the ring.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // And back.
        const QList<QWidget*> reverse{window.RadioGroupSelect->Button(0), window.btnSave, window.btnLoad,
                                      window.SearchBox, window.TV};
        for (QWidget* previous : reverse) {
            // Shift+Tab reaches a widget as Backtab with the Shift modifier, and not as Tab.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), previous);
        }
    }

    void resizing_data()
    {
        // Every control's place in the resized window: the label and the
        // search box keep their top, the box's right edge follows the
        // window's, the tree's right and bottom edges follow it, "Load from
        // file" and the radio group keep their distance to the left and
        // bottom edges, "Save to file" to the right and bottom edges.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("searchBox");
        QTest::addColumn<QRect>("tree");
        QTest::addColumn<QRect>("load");
        QTest::addColumn<QRect>("save");
        QTest::addColumn<QRect>("radioGroup");
        QTest::newRow("designed") << QSize(247, 466) << QRect(8, 29, 233, 21) << QRect(8, 56, 233, 281)
                                  << QRect(8, 343, 105, 25) << QRect(136, 343, 104, 25) << QRect(8, 374, 232, 57);
        // Worked out from the designed size: 353 wider and 234 taller. The box and the tree grow
        // to 233 + 353 = 586, the tree to 281 + 234 = 515 in height, "Save to file" moves to 136 +
        // 353 = 489, the buttons go down to 577 and the radio group to 374 + 234 = 608.
        QTest::newRow("larger") << QSize(600, 700) << QRect(8, 29, 586, 21) << QRect(8, 56, 586, 515)
                                << QRect(8, 577, 105, 25) << QRect(489, 577, 104, 25) << QRect(8, 608, 232, 57);
        QTest::newRow("wider") << QSize(500, 466) << QRect(8, 29, 486, 21) << QRect(8, 56, 486, 281)
                               << QRect(8, 343, 105, 25) << QRect(389, 343, 104, 25) << QRect(8, 374, 232, 57);
        QTest::newRow("taller") << QSize(247, 800) << QRect(8, 29, 233, 21) << QRect(8, 56, 233, 615)
                                << QRect(8, 677, 105, 25) << QRect(136, 677, 104, 25) << QRect(8, 708, 232, 57);
        // This is the window's minimum, 7 narrower and 166 lower than designed. The tree shrinks
        // to 226 x 115 and "Save to file" moves left to 129. A row below 240 x 300 would fail, as
        // the window would not take that size.
        QTest::newRow("smaller") << QSize(240, 300) << QRect(8, 29, 226, 21) << QRect(8, 56, 226, 115)
                                 << QRect(8, 177, 105, 25) << QRect(129, 177, 104, 25) << QRect(8, 208, 232, 57);
    }
    void resizing()
    {
        QFETCH(QSize, size);
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The label and the second panel are measured before resizing, because their sizes depend
        // on the fonts and the grip and have no fixed numbers.
        const QRect label = placeIn(window, window.LabelSearchBox);
        const int panel1Width = window.StatusBar->Panel(1)->width();

        window.resize(size);
        // Qt holds a size to the minimum without reporting it, so this must be known before the
        // places are compared.
        QCOMPARE(window.size(), size);

        // QTEST compares with the column of that name in the current row, so these columns need no
        // QFETCH.
        QTEST(placeIn(window, window.SearchBox), "searchBox");
        QTEST(placeIn(window, window.TV), "tree");
        QTEST(placeIn(window, window.btnLoad), "load");
        QTEST(placeIn(window, window.btnSave), "save");
        QTEST(placeIn(window, window.RadioGroupSelect), "radioGroup");
        QCOMPARE(placeIn(window, window.LabelSearchBox), label);
        QCOMPARE(placeIn(window, window.StatusBar), QRect(0, size.height() - 19, size.width(), 19));
        QCOMPARE(window.StatusBar->Panel(0)->width(), 100);
        // The first panel keeps its 100 pixels and the second takes up the whole change: 353 more
        // at a width of 600, 7 fewer at 240.
        QCOMPARE(window.StatusBar->Panel(1)->width(), panel1Width + size.width() - 247);

        // And back at the designed size, everything is where it was designed.
        window.resize(247, 466);
        // Going there and back must leave no remainder, as could happen if distances were adjusted
        // from one size to the next.
        QCOMPARE(placeIn(window, window.TV), QRect(8, 56, 233, 281));
        QCOMPARE(placeIn(window, window.btnSave), QRect(136, 343, 104, 25));
    }

    void noSmallerThanItsControlsNeed()
    {
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(100, 100);
        // At 240 the radio group, which keeps its width, just reaches the window's right edge: 8 +
        // 232 = 240. At 300 the group ends at 265, above the status bar, which starts at 281.
        QCOMPARE(window.size(), QSize(240, 300));
        // No control covers another, and each lies inside the window.
        const QList<QWidget*> controls{window.LabelSearchBox, window.SearchBox, window.TV,
                                       window.btnLoad, window.btnSave, window.RadioGroupSelect};
        for (QWidget* control : controls) {
            // geometry() is relative to the parent, which is the central widget here, so it is
            // that rectangle which must contain the controls.
            QVERIFY2(window.centralWidget()->rect().contains(control->geometry()), qPrintable(control->objectName()));
            for (QWidget* other : controls) {
                // A control intersects itself, hence the exception. Rectangles that merely touch
                // do not count as intersecting.
                if (other != control)
                    QVERIFY2(!control->geometry().intersects(other->geometry()),
                             qPrintable(control->objectName() + u' ' + other->objectName()));
            }
        }
    }

    void sizeAndPlaceAreRemembered()
    {
        // The settings outlive a run, so a size stored by an earlier one has to go before "nothing
        // to restore" can be tested.
        QSettings().remove(QStringLiteral("windowGeometry"));
        {
            TFormSearchTreeview first;
            first.RestoreWindowGeometry(); // nothing to restore yet
            first.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first));
            QCOMPARE(first.size(), QSize(247, 466));
            first.resize(420, 520);
            // Closed, and destroyed at the end of the block, before the second window is built.
            // The settings are thus all that can carry the size over.
            first.close();
        }
        TFormSearchTreeview second;
        // Building a window does not restore anything; that takes the separate call. This is why
        // the other tests find the designed size whatever the settings hold.
        QCOMPARE(second.size(), QSize(247, 466)); // a window of its own starts as designed
        second.RestoreWindowGeometry();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QCOMPARE(second.size(), QSize(420, 520));
        // The tree follows the restored size as it follows a resize: 233 + 173 = 406 wide and 281
        // + 54 = 335 high.
        QCOMPARE(placeIn(second, second.TV), QRect(8, 56, 233 + 420 - 247, 281 + 520 - 466));
    }
};

QUORVEL_APP_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
