// The focus frame on the current item: none while the focus came by code
// and no key was used, the style's PE_FrameFocusRect once keys move the
// current item, on a parent too, whatever colours a custom-draw handler
// gives it.
#include "PlainTree.h"

#include <QProxyStyle>
#include <QStyleFactory>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// The program's sample, top-level nodes only: Down x3 from the first row
// reaches "System", a parent.
const QString outline = u"0:Standard;1:Button;1:Edit;2:Memo;2:Password Edit;0:Additional;1:Bevel;"
                         "0:Win32;1:Tab control;0:System;1:Timer;1:Paint box"_s;

/// A style that notes every focus frame it is asked to draw.
class FrameRecordingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_FrameFocusRect)
            frames << std::pair(option->rect, option->state);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    mutable QList<std::pair<QRect, State>> frames;
};

/// How many pixels of the rectangle's outline differ from colour.
int outlineUnlike(const QImage& image, const QRect& rect, QRgb colour)
{
    return countUnlike(image, QRect(rect.left(), rect.top(), rect.width(), 1), colour)
           + countUnlike(image, QRect(rect.left(), rect.bottom(), rect.width(), 1), colour)
           + countUnlike(image, QRect(rect.left(), rect.top() + 1, 1, rect.height() - 2), colour)
           + countUnlike(image, QRect(rect.right(), rect.top() + 1, 1, rect.height() - 2), colour);
}

} // namespace

class FocusFrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theCurrentParentShowsItsFrameOnceKeysAreUsed_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("programColours");
        for (const char* style : {"Fusion", "Windows"}) {
            QTest::addRow("%s", style) << style << false;
            QTest::addRow("%s, a selected parent painted as unselected", style) << style << true;
        }
    }

    void theCurrentParentShowsItsFrameOnceKeysAreUsed()
    {
        QFETCH(QString, style);
        QFETCH(bool, programColours);
        auto* recording = new FrameRecordingStyle(QStyleFactory::create(style));
        std::unique_ptr<QStyle> owned(recording);
        TreeWindow f(outline, {300, 300});
        f.tree->setStyle(recording);
        if (programColours) {
            // As the program paints: a selected leaf yellow on red, anything
            // else, a selected parent too, in the window's colours.
            f.tree->SetOnCustomDrawItem([](TZelmSearchTreeview* sender, const TTreeNode& node, TCustomDrawState state,
                                           bool&) {
                const bool selectedLeaf = state.testFlag(cdsSelected) && !node.HasChildren();
                sender->Canvas()->Brush.Color = selectedLeaf ? clYellow : clWindow;
                sender->Canvas()->Font.Color = selectedLeaf ? clRed : clWindowText;
                sender->Canvas()->Font.Style = selectedLeaf ? TFontStyles(fsBold) : TFontStyles();
            });
        }
        f.Show();
        const QRgb base = f.tree->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
        const QRgb highlight = f.tree->palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF;

        // The focus by code: the first row is current, and shows no frame.
        f.tree->setFocus();
        QVERIFY(f.tree->hasFocus());
        QCOMPARE(f.tree->currentIndex(), f.index(u"Standard"_s));
        QImage image = viewportImage(*f.tree);
        QCOMPARE(outlineUnlike(image, f.tree->LabelRect(f.index(u"Standard"_s)), base), 0);

        for (int i = 0; i < 3; ++i)
            QTest::keyClick(f.tree, Qt::Key_Down);
        const QModelIndex system = f.index(u"System"_s);
        QCOMPARE(f.tree->currentIndex(), system);
        QVERIFY(f.node(u"System"_s).Selected());
        recording->frames.clear();
        image = viewportImage(*f.tree);
        const QRect label = f.tree->LabelRect(system);
        const QRgb fill = programColours ? base : highlight;
        QVERIFY2(outlineUnlike(image, label, fill) > label.width(), "no focus frame around the current label");
        QCOMPARE(recording->frames.size(), 1);
        QCOMPARE(recording->frames[0].first, label);
        QVERIFY(recording->frames[0].second.testFlag(QStyle::State_KeyboardFocusChange));
        // Only the current row has one.
        QCOMPARE(outlineUnlike(image, f.tree->LabelRect(f.index(u"Win32"_s)), base), 0);

        // No frame while the tree lacks the focus.
        f.edit->setFocus();
        QVERIFY(!f.tree->hasFocus());
        recording->frames.clear();
        viewportImage(*f.tree);
        QVERIFY(recording->frames.isEmpty());
    }

    void tabGivesTheFrameAtOnce()
    {
        TreeWindow f(outline, {300, 300});
        f.Show();
        auto* recording = new FrameRecordingStyle(QStyleFactory::create(u"Fusion"_s));
        std::unique_ptr<QStyle> owned(recording);
        f.tree->setStyle(recording);
        QTest::keyClick(f.edit, Qt::Key_Tab);
        QVERIFY(f.tree->hasFocus());
        recording->frames.clear();
        const QImage image = viewportImage(*f.tree);
        QCOMPARE(recording->frames.size(), 1);
        QVERIFY(recording->frames[0].second.testFlag(QStyle::State_KeyboardFocusChange));
        QVERIFY(outlineUnlike(image, f.tree->LabelRect(f.tree->currentIndex()),
                              f.tree->palette().color(QPalette::Base).rgb()) > 0);
    }
};

QTEST_MAIN(FocusFrameTest)
#include "tst_focusframe.moc"
