// The stream forms of loading and saving: the format, the result and the
// errors of the file forms, and the device's own errors.
#include "WidgetFixture.h"

#include <QBuffer>
#include <QLineEdit>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

/// The message of the file-stream error a call throws, or what it did.
template <class Error, class Call>
QString ErrorOf(Call call)
{
    try {
        call();
    } catch (const Error& error) {
        return QString::fromStdU16String(error.Message());
    } catch (const std::exception& other) {
        return QStringLiteral("another error: ") + QString::fromUtf8(other.what());
    }
    return QStringLiteral("no error");
}

} // namespace

class StreamsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsAsTheFileLoads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with mark") << QByteArray("\xFF\xFE") + Le(u"A\r\n\tb\r\n\tc"_s) << u"A(b,c)"_s;
        QTest::newRow("without mark, lone line ends") << Le(u"A\n\tb\rC"_s) << u"A(b),C"_s;
        QTest::newRow("stops at U+0000") << Le(std::u16string_view(u"A\n\0B", 4)) << "A";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void loadsAsTheFileLoads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QBuffer stream(&bytes);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        TZelmSearchTreeview tree;
        tree.LoadFromStream(&stream);
        QCOMPARE(RenderTree(tree), shown);
        QVERIFY(!tree.SearchMode());
        // The same bytes from a file give the same tree.
        LoadedTree f(u"0:other"_s);
        WriteBytes(f.file(u"same.txt"_s), bytes);
        f.tree.LoadFromFile(f.file(u"same.txt"_s));
        QCOMPARE(RenderTree(f.tree), shown);
    }

    void malformedLevelsFailAsInAFile()
    {
        QByteArray bytes = Le(u"A\n\t\tdeep"_s);
        QBuffer stream(&bytes);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        TZelmSearchTreeview tree;
        QCOMPARE(ErrorOf<ETreeViewError>([&] { tree.LoadFromStream(&stream); }),
                 QStringLiteral("Invalid level (2) for item \"deep\""));
    }

    void unreadableDeviceFailsWithItsError()
    {
        LoadedTree f(u"0:Kept;1:leaf"_s);
        QFile file(f.file(u"closed.txt"_s));
        const QString message = ErrorOf<EFReadError>([&] { f.tree.LoadFromStream(&file); });
        QVERIFY2(message.startsWith(QStringLiteral("Cannot read file \"") + file.fileName() + QStringLiteral("\". ")),
                 qPrintable(message));
        QVERIFY2(message.endsWith(file.errorString()), qPrintable(message));
        QBuffer buffer;
        QVERIFY(ErrorOf<EFReadError>([&] { f.tree.LoadFromStream(&buffer); }).startsWith(QStringLiteral("Cannot read stream. ")));
        QCOMPARE(RenderTree(f.tree), QStringLiteral("Kept(leaf)")); // nothing changed
    }

    void savesAsTheFileSaves()
    {
        LoadedTree f(u"0:A;1:b;2:c;0:D"_s);
        QByteArray bytes;
        QBuffer stream(&bytes);
        QVERIFY(stream.open(QIODevice::WriteOnly));
        f.tree.SaveToStream(&stream);
        f.tree.SaveToFile(f.file(u"out.txt"_s));
        QCOMPARE(bytes, ReadBytes(f.file(u"out.txt"_s)));
        QCOMPARE(bytes, Le(u"A\r\n\tb\r\n\t\tc\r\nD\r\n"_s));
    }

    void saveDoesNothingInSearchMode()
    {
        LoadedTree f(u"0:A;1:b"_s);
        QLineEdit edit;
        f.tree.SetSearchBox(&edit);
        edit.setText(u"b"_s);
        QByteArray bytes;
        QBuffer stream(&bytes);
        QVERIFY(stream.open(QIODevice::WriteOnly));
        f.tree.SaveToStream(&stream);
        QCOMPARE(bytes, QByteArray());
    }

    void unwritableDeviceFailsWithItsError()
    {
        LoadedTree f(u"0:A"_s);
        QByteArray bytes("old");
        QBuffer stream(&bytes);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        const QString message = ErrorOf<EFWriteError>([&] { f.tree.SaveToStream(&stream); });
        QVERIFY2(message.startsWith(QStringLiteral("Cannot write stream. ")), qPrintable(message));
        QCOMPARE(bytes, QByteArray("old"));
    }
};

QTEST_MAIN(StreamsTest)
#include "tst_streams.moc"
