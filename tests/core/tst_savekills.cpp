// Saves killed at random moments, on every way a save can go: a file
// replaced by a new one, a new file, a file with two hard links grown and
// shrunk, a save through a symbolic link, a writable file in a folder that
// takes no new file (saved by another user), and a folder without unnamed
// temporaries (replacing a file, or making a new one). Whenever the kill
// lands, the file is the complete old or the complete new content, or a
// recovery file holding the complete old content remains and a load of the
// file refuses, naming it; a temporary a kill leaves is removed by the next
// save of that file.
//
// CI kills each save 10 times; ZELM_KILL_TRIALS and ZELM_KILL_LINES run the
// long trials (say 100 kills of a 2,000,000-line save).

#include "CoreTestSupport.h"
#include "FileFaultSupport.h"
#include "SaverProcess.h"

#include <Zelm/OutlineCore/OutlineReader.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace coretest;
using namespace Qt::StringLiterals;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int defaultLines = 50000; // the sanitized saver is slower; its share of CI stays small
#else
constexpr int defaultLines = 150000;
#endif

enum class SavePath {
    Rename,
    NewFile,
    LinksGrowing,
    LinksShrinking,
    SymbolicLink,
    NoNewFile,
    NoUnnamedTemporary,
    NewFileNoUnnamedTemporary,
};

int FromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

/// One trial's folder: the file as the save finds it.
struct Layout {
    QString saved;   ///< the name the save is given
    QString file;    ///< the file it lands in (where a link leads)
    QStringList kept; ///< names in the file's folder besides the file that belong there
};

Layout Prepare(const QString& root, SavePath path, const QByteArray& oldBytes)
{
    QDir(root).mkpath(QStringLiteral("folder"));
    const QString folder = root + QStringLiteral("/folder");
    Layout layout{folder + u"/outline.txt"_s, folder + u"/outline.txt"_s, {}};
    switch (path) {
    case SavePath::NewFile:
    case SavePath::NewFileNoUnnamedTemporary:
        break;
    case SavePath::LinksGrowing:
    case SavePath::LinksShrinking:
        WriteBytes(layout.file, oldBytes);
        ::link(Native(layout.file).constData(), Native(folder + u"/twin.txt"_s).constData());
        layout.kept << QStringLiteral("twin.txt");
        break;
    case SavePath::SymbolicLink:
        QDir(root).mkpath(QStringLiteral("elsewhere"));
        layout.file = root + QStringLiteral("/elsewhere/outline.txt");
        WriteBytes(layout.file, oldBytes);
        ::symlink(Native(layout.file).constData(), Native(layout.saved).constData());
        break;
    case SavePath::NoNewFile:
        WriteBytes(layout.file, oldBytes);
        ::chmod(Native(layout.file).constData(), 0666);
        ::chmod(Native(folder).constData(), 0555);
        break;
    default:
        WriteBytes(layout.file, oldBytes);
    }
    return layout;
}

SaverSetup SetupFor(SavePath path)
{
    SaverSetup setup;
    setup.asNobody = path == SavePath::NoNewFile;
    if (path == SavePath::NoUnnamedTemporary || path == SavePath::NewFileNoUnnamedTemporary)
        setup.faults.insert(QStringLiteral("ZELM_FAULT_CALL"), QStringLiteral("tmpfile"));
    return setup;
}

} // namespace

class TestSaveKills : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedSave_data();
    void killedSave();

private:
    StateFolderGuard state_;
};

void TestSaveKills::killedSave_data()
{
    QTest::addColumn<SavePath>("path");
    QTest::newRow("replaced by rename") << SavePath::Rename;
    QTest::newRow("new file") << SavePath::NewFile;
    QTest::newRow("two hard links, growing") << SavePath::LinksGrowing;
    QTest::newRow("two hard links, shrinking") << SavePath::LinksShrinking;
    QTest::newRow("through a symbolic link") << SavePath::SymbolicLink;
    QTest::newRow("folder takes no new file") << SavePath::NoNewFile;
    QTest::newRow("no unnamed temporaries") << SavePath::NoUnnamedTemporary;
    QTest::newRow("new file, no unnamed temporaries") << SavePath::NewFileNoUnnamedTemporary;
}

void TestSaveKills::killedSave()
{
    QFETCH(SavePath, path);
    if (path == SavePath::NoNewFile && ::geteuid() != 0)
        QSKIP("a folder that refuses the saver needs the saver to be another user, so the suite must run as root");
    const int trials = FromEnvironment("ZELM_KILL_TRIALS", 10);
    const int lines = FromEnvironment("ZELM_KILL_LINES", defaultLines);
    const int oldLines = path == SavePath::LinksShrinking ? lines + lines / 10 : lines / 2;
    const QByteArray newBytes = SaverBytes(lines, QStringLiteral("new"));
    const QByteArray oldBytes = SaverBytes(oldLines, QStringLiteral("old"));
    const SaverSetup setup = SetupFor(path);

    // One whole save measured first, so that the kills spread over a save on
    // this machine, from its start to a little after its end.
    qint64 saveMicroseconds = 0;
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        ::chmod(Native(scratch.path()).constData(), 0755);
        const Layout layout = Prepare(scratch.path(), path, oldBytes);
        SaverProcess saver({QStringLiteral("save"), layout.saved, QString::number(lines), QStringLiteral("new")},
                           setup);
        QVERIFY2(saver.WaitForSaving(), qPrintable(saver.Diagnosis()));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(saver.Result(), QStringLiteral("ok"));
        saveMicroseconds = clock.nsecsElapsed() / 1000;
        QCOMPARE(ReadBytes(layout.file), newBytes);
        ::chmod(Native(scratch.path() + u"/folder"_s).constData(), 0755);
    }

    int oldKept = 0, newFound = 0, nothing = 0, torn = 0, recovered = 0, temporariesLeft = 0;
    for (int trial = 0; trial < trials; ++trial) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ::chmod(Native(dir.path()).constData(), 0755);
        const Layout layout = Prepare(dir.path(), path, oldBytes);
        const QString folder = QFileInfo(layout.file).path();
        {
            SaverProcess saver({QStringLiteral("save"), layout.saved, QString::number(lines), QStringLiteral("new")},
                               setup);
            QVERIFY2(saver.WaitForSaving(), qPrintable(saver.Diagnosis()));
            ::usleep(static_cast<useconds_t>(QRandomGenerator::global()->bounded(saveMicroseconds * 6 / 5 + 1)));
            saver.Kill();
        }
        if (path == SavePath::SymbolicLink)
            QVERIFY(QFileInfo(layout.saved).isSymLink());

        // A recovery file, beside the file or in the state folder.
        QString recovery = folder + u"/.outline.txt.recovery"_s;
        if (!QFileInfo::exists(recovery)) {
            const QStringList inState = QDir(state_.RecoveryFolder()).entryList({u"*.recovery"_s}, QDir::Files);
            recovery = inState.isEmpty() ? QString() : state_.RecoveryFolder() + u'/' + inState.front();
        }
        const QByteArray now = ReadBytes(layout.file);
        if (!recovery.isEmpty()) {
            ++recovered;
            QCOMPARE(ReadBytes(recovery), oldBytes);
            zelm::OutlineLines read;
            QCOMPARE(Outcome([&] { zelm::ReadOutlineFile(Path(layout.saved), read); }),
                     u"EFReadError: Cannot read file \""_s + layout.saved
                         + u"\". A save of it was interrupted; its previous content is in \""_s + recovery + u"\""_s);
        } else if (!QFileInfo::exists(layout.file)
                   && (path == SavePath::NewFile || path == SavePath::NewFileNoUnnamedTemporary)) {
            ++nothing;
        } else if (now == oldBytes) {
            ++oldKept;
        } else if (now == newBytes) {
            ++newFound;
        } else {
            ++torn;
            qWarning("trial %d: a torn file of %lld bytes and no recovery file", trial, static_cast<long long>(now.size()));
        }

        // Anything else in the folder is a temporary the kill left: the next
        // save of the file removes it.
        QStringList others = Entries(folder);
        others.removeAll(QStringLiteral("outline.txt"));
        others.removeAll(QStringLiteral(".outline.txt.recovery"));
        for (const QString& name : layout.kept)
            others.removeAll(name);
        if (!others.isEmpty()) {
            ++temporariesLeft;
            for (const QString& name : others)
                QVERIFY2(name.startsWith(QStringLiteral(".outline.txt.~")), qPrintable(name));
            if (recovery.isEmpty()) {
                QCOMPARE(SaveApart(layout.saved, 10, QStringLiteral("next"), setup), QStringLiteral("ok"));
                QStringList after = Entries(folder);
                QStringList expected = layout.kept + QStringList{u"outline.txt"_s};
                expected.sort();
                QCOMPARE(after, expected);
            }
        }
        if (!recovery.isEmpty())
            QFile::remove(recovery);
        for (const QString& name : QDir(state_.RecoveryFolder()).entryList(QDir::Files))
            QFile::remove(state_.RecoveryFolder() + u'/' + name);
        ::chmod(Native(dir.path() + u"/folder"_s).constData(), 0755);
    }
    // Where the kills landed depends on the machine; shown, never asserted.
    qInfo("%s: %d kills of a %d-line save: old %d, new %d, nothing %d, torn %d, recovered %d, temporaries left %d",
          QTest::currentDataTag(), trials, lines, oldKept, newFound, nothing, torn, recovered, temporariesLeft);
    QCOMPARE(torn, 0);
}

QTEST_APPLESS_MAIN(TestSaveKills)
#include "tst_savekills.moc"
