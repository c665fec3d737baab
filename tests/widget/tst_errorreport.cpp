// Errors of rebuilds that the search box causes, in a program that set no
// event dispatcher: the tree reports them in a critical message box, as a
// QApplication's default error handling would, and the program goes on.
#include "WidgetFixture.h"

#include <Zelm/SearchTreeview/ErrorText.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

/// What an error box showed.
struct ShownBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QStringList buttons;
};

/// Watches for message boxes while alive; each one is recorded and closed
/// with its OK button, so that a nested event loop never waits for a user.
class BoxCloser {
public:
    BoxCloser()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (!box || !box->isVisible())
                    continue;
                ShownBox shown{box->icon(), box->windowTitle(), box->text(), {}};
                for (QAbstractButton* button : box->buttons())
                    shown.buttons << (box->standardButton(button) == QMessageBox::Ok ? QStringLiteral("Ok") : button->text());
                boxes << shown;
                if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                    ok->click();
                else
                    box->reject();
            }
        });
        timer_.start(10);
    }

    QList<ShownBox> boxes;

private:
    QTimer timer_;
};

/// A tree whose outline has a level error below its first item, bound to an
/// edit; loading it reported the error already.
struct BrokenOutline {
    explicit BrokenOutline(const QString& outline)
    {
        try {
            tree.LoadFromFile(WriteOutline(dir, u"bad.txt"_s, outline));
        } catch (const zelm::ETreeViewError&) {
        }
        tree.SetSearchBox(&edit);
        tree.SetOnSearchModeChanged([this](QObject*, bool mode) { events << QString::number(mode); });
    }

    QTemporaryDir dir;
    TZelmSearchTreeview tree;
    QLineEdit edit;
    QStringList events;
};

} // namespace

class ErrorReportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { TZelmSearchTreeview::SetEventDispatcher({}); }

    void aLevelErrorWhileTypingIsShownInABox()
    {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Outline viewer"));
        BrokenOutline broken(outlineLevelError);
        BoxCloser closer;

        QTest::keyClicks(&broken.edit, u"d"_s);

        QCOMPARE(closer.boxes.size(), 1);
        const ShownBox& box = closer.boxes.first();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Outline viewer"));
        QCOMPARE(box.text, levelErrorMessage);
        QCOMPARE(box.buttons, QStringList{u"Ok"_s});
        // The box keeps its text, the tree what the rebuild left, no event.
        QCOMPARE(broken.edit.text(), QStringLiteral("d"));
        QCOMPARE(RenderTree(broken.tree), QStringLiteral("Root"));
        QVERIFY(broken.tree.SearchMode());
        QVERIFY(broken.events.isEmpty());

        // The program goes on: the next change rebuilds, and succeeds.
        broken.edit.setText(QStringLiteral("xyz"));
        QCOMPARE(closer.boxes.size(), 1);
        QCOMPARE(broken.events, QStringList{u"1"_s});
    }

    // An item text of any length: the box lays out a bounded prefix of it,
    // while the exception, seen by a dispatcher, holds it whole.
    void aLongItemTextIsShownCut()
    {
        const QString longText(100000, u'x');
        BrokenOutline broken(u"0:Root;2:"_s + longText);
        {
            BoxCloser closer;
            QTest::keyClicks(&broken.edit, u"x"_s);
            QCOMPARE(closer.boxes.size(), 1);
            const QString shown = closer.boxes.first().text;
            QVERIFY2(shown.size() <= zelm::ErrorTextLimit + 2, qPrintable(QString::number(shown.size())));
            QVERIFY(shown.startsWith(QStringLiteral("Invalid level (2) for item \"xxx")));
            QVERIFY(shown.endsWith(QStringLiteral("x\u2026\"")));
        }
        QString message;
        TZelmSearchTreeview::SetEventDispatcher([&](const std::function<void()>& handling) {
            try {
                handling();
            } catch (const zelm::ETreeViewError& error) {
                message = QString::fromStdU16String(error.Message());
            }
        });
        QTest::keyClicks(&broken.edit, u"x"_s);
        TZelmSearchTreeview::SetEventDispatcher({});
        QCOMPARE(message, u"Invalid level (2) for item \""_s + longText + u"\""_s);
    }

    void boxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        const qsizetype limit = zelm::ErrorTextLimit;
        const QString pair = QString::fromUtf16(u"\U0001F600");

        QTest::newRow("short") << "Cannot open file \"a\". Is a directory" << "Cannot open file \"a\". Is a directory";
        QTest::newRow("exactly the limit") << QString(limit, u'a') << QString(limit, u'a');
        QTest::newRow("one over the limit") << QString(limit + 1, u'a') << QString(limit, u'a') + u'\u2026';
        QTest::newRow("quoted item cut") << u"x \""_s + QString(limit, u'b') + u'"'
                                         << u"x \""_s + QString(limit - 3, u'b') + u'\u2026' + u'"';
        QTest::newRow("pair at the cut kept whole") << QString(limit - 1, u'c') + pair + u"tail"_s
                                                    << QString(limit - 1, u'c') + u'\u2026';
    }

    void boxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(zelm::ErrorBoxText(message), shown);
    }
};

QTEST_MAIN(ErrorReportTest)
#include "tst_errorreport.moc"
