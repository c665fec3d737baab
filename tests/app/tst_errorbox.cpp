// The application object's error box: an exception that escapes a handler
// is shown, titled with the program's title, and the loop goes on.
#include "AppTestSupport.h"

#include <QEventLoop>
#include <QPushButton>

#include <stdexcept>

using namespace apptest;

namespace {

/// An object whose handler of QEvent::User runs an action.
class Receiver : public QObject {
public:
    // May be empty: the event is then counted and nothing else happens.
    std::function<void()> action;
    int delivered = 0;

    // Handles QEvent::User itself and leaves other types to QObject. An exception from the action
    // is not caught here but goes on to whoever delivered the event.
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // Counted before the action runs, so that a delivery whose action throws is counted too.
        ++delivered;
        if (action)
            action();
        return true;
    }
};

// Throws the exception type named by `kind`, because a data row can hold a name but not a type.
// The zelm types take the message as UTF-16, the standard ones as UTF-8.
[[noreturn]] void raise(const QString& kind, const QString& message)
{
    const std::u16string text = message.toStdU16String();
    if (kind == QStringLiteral("ETreeViewError"))
        throw zelm::ETreeViewError(text);
    if (kind == QStringLiteral("EFOpenError"))
        throw zelm::EFOpenError(text);
    if (kind == QStringLiteral("EFCreateError"))
        throw zelm::EFCreateError(text);
    if (kind == QStringLiteral("Exception"))
        throw zelm::Exception(text);
    if (kind == QStringLiteral("runtime_error"))
        throw std::runtime_error(message.toStdString());
    // Reached by "logic_error" and by any name not listed above, so a misspelt kind throws this
    // type as well.
    throw std::logic_error(message.toStdString());
}

} // namespace

// Follows exceptions on two ways to the error box: escaping from an event handler, caught by the
// application object, and thrown inside Dispatch or a handler wrapped by Dispatched, caught on the
// spot. In each test the ModalDriver stands ready first, since the box blocks until it is
// confirmed.
class TestErrorBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows together give the rule for the ending: a full stop is added unless the message is
    // empty or already ends in a quotation mark or a full stop.
    void escapingExceptionIsShown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("level error: no full stop after a quotation mark")
            << "ETreeViewError" << "Invalid level (2) for item \"Deep\"" << "Invalid level (2) for item \"Deep\"";
        QTest::newRow("open error: a full stop after the reason")
            << "EFOpenError" << "Cannot open file \"/nowhere/x.txt\". No such file or directory"
            << "Cannot open file \"/nowhere/x.txt\". No such file or directory.";
        QTest::newRow("create error")
            << "EFCreateError" << "Cannot create file \"/x\". Permission denied"
            << "Cannot create file \"/x\". Permission denied.";
        // The UTF-16 message, not what(), which turns the lone surrogate into U+FFFD.
        QTest::newRow("every code unit of the message")
            << "Exception" << QStringLiteral("Item \xD800 is odd") << QStringLiteral("Item \xD800 is odd.");
        QTest::newRow("a message that is markup is shown as it is")
            << "Exception" << "<b>bold</b>" << "<b>bold</b>.";
        QTest::newRow("a standard exception's what(), as UTF-8")
            << "runtime_error" << "Größe falsch" << "Größe falsch.";
        QTest::newRow("a standard exception ending in a full stop") << "logic_error" << "Broken." << "Broken.";
        QTest::newRow("an empty message") << "Exception" << "" << "";
    }
    void escapingExceptionIsShown()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, shown);

        Receiver receiver;
        receiver.action = [&] { raise(kind, message); };
        BoxSeen box;
        ModalDriver driver{confirmBox(&box)};
        QEvent event(QEvent::User);
        // sendEvent delivers within the call, so the box has been shown and confirmed when it
        // returns. The event may live on the stack, as it is not queued.
        QCoreApplication::sendEvent(&receiver, &event);

        QCOMPARE(receiver.delivered, 1);
        // Compares the description of the whole box, not only its text, with that of an error box
        // showing `shown`.
        QCOMPARE(describe(box), errorBox(shown));
        QVERIFY2(driver.unexpected().isEmpty(), qPrintable(driver.unexpected().join(u'\n')));
    }

    void loopGoesOnAfterTheBox()
    {
        Receiver failing;
        failing.action = [] { throw zelm::EFOpenError(u"Cannot open file \"a\". No such file or directory"); };
        Receiver next;
        QEventLoop loop;
        next.action = [&] { loop.quit(); };

        BoxSeen first, second;
        ModalDriver driver{confirmBox(&first), confirmBox(&second)};
        // Posted events of equal priority arrive in order: two failures, then the one that ends
        // the loop. The queue takes ownership of them, hence `new`. If an exception broke the
        // loop, `next` would never be reached.
        QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&next, new QEvent(QEvent::User));
        loop.exec();

        QCOMPARE(failing.delivered, 2);
        QCOMPARE(next.delivered, 1);
        QVERIFY(first.seen);
        QVERIFY(second.seen);
        // The second failure must be reported like the first, not swallowed after one box.
        QCOMPARE(second.text, QStringLiteral("Cannot open file \"a\". No such file or directory."));
        QVERIFY(driver.unexpected().isEmpty());
    }

    void dispatchedHandlerOfAWidget()
    {
        // A handler bound for dispatch: the error is reported inside the
        // button's signal, and the button keeps working.
        QPushButton button(QStringLiteral("Fail"));
        int clicks = 0;
        // The wrapper catches the exception before it can pass through the button's own signal
        // code.
        connect(&button, &QPushButton::clicked, &button, Dispatched([&] {
                    ++clicks;
                    throw zelm::EFCreateError(u"Cannot create file \"b\". Read-only file system");
                }));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        BoxSeen first, second;
        ModalDriver driver{confirmBox(&first), confirmBox(&second)};
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);

        // The second click must still reach the handler after the first one failed.
        QCOMPARE(clicks, 2);
        QVERIFY(first.seen);
        QCOMPARE(first.text, QStringLiteral("Cannot create file \"b\". Read-only file system."));
        QCOMPARE(first.title, QStringLiteral("Quorvel"));
        QVERIFY(second.seen);
        // The button must finish its release in spite of the error and not stay pressed.
        QVERIFY(!button.isDown());
        QVERIFY(driver.unexpected().isEmpty());
    }

    void dispatchedHandlerTakesTheEventsArguments()
    {
        int seen = 0;
        bool flag = false;
        // The second parameter is a reference: the wrapper must hand on the caller's variable and
        // not a copy, or `flag` would stay false.
        auto handler = Dispatched([&](int value, bool& out) {
            seen = value;
            out = true;
        });
        handler(7, flag);
        QCOMPARE(seen, 7);
        QVERIFY(flag);
    }

    void dispatchReportsAndGoesOn()
    {
        BoxSeen box;
        ModalDriver driver{confirmBox(&box)};
        bool wentOn = false;
        Application::Dispatch([] { throw zelm::ETreeViewError(u"Invalid level (3) for item \"x\""); });
        // Reached only if Dispatch returns normally after the box.
        wentOn = true;

        QVERIFY(wentOn);
        QCOMPARE(describe(box), errorBox(QStringLiteral("Invalid level (3) for item \"x\"")));
    }

    void dispatchWithoutErrorShowsNothing()
    {
        // Set up with no answers, so any dialog at all counts as unexpected.
        ModalDriver driver;
        int ran = 0;
        Application::Dispatch([&] { ++ran; });
        // Gives a box that was only queued the chance to appear before the check.
        QCoreApplication::processEvents();
        QCOMPARE(ran, 1);
        QVERIFY(driver.unexpected().isEmpty());
    }
};

QUORVEL_APP_TEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
