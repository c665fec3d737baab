// Built inside the example's own build by the consumer tests, and run
// offscreen: the library as a program outside this project sees it.
#include <Zelm/OutlineCore/Exceptions.h>
#include <Zelm/OutlineCore/Version.h>
#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

// Writes a small outline, loads it into a tree beside a search edit, and checks filtering, a
// failed load and the return to the whole outline. The steps build on each other: the failed load
// happens during a search, so that the search can be seen to survive it. The exit code is 0 on
// success, 1 after a failed check and 2 if the argument or the outline file is unusable.
static_assert(ZELM_VERSION >= ZELM_VERSION_CHECK(0, 2, 0));

namespace {

int failures = 0;

// A failed check is counted and the run goes on, so one run reports them all.
void expect(bool ok, const char* what)
{
    if (!ok) {
        QTextStream(stderr) << "FAIL: " << what << '\n';
        ++failures;
    }
}

/// The tree's nodes in pre-order, each as its level and text.
QStringList nodes(const zelm::TTreeNode& node)
{
    // The level keeps the nesting visible in a flat list: "1:Cherry" after "0:Fruits" is its
    // child.
    QStringList out{QString::number(node.Level()) + u':' + node.Text()};
    for (int i = 0; i < node.Count(); ++i)
        out += nodes(node.Item(i));
    return out;
}
QStringList nodes(const zelm::TZelmSearchTreeview& tree)
{
    QStringList out;
    for (int i = 0; i < tree.TopLevelCount(); ++i)
        out += nodes(tree.TopLevelNode(i));
    return out;
}

} // namespace

// Arguments: a folder to write an outline file into.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    const QDir folder(app.arguments().at(1));

    const QString text = QStringLiteral("Colors\r\n\tRed\r\nFruits\r\n\tCherry\r\n\t\tRed cherry\r\n");
    QFile file(folder.filePath(u"outline.txt"_s));
    // The text is written as raw UTF-16 in the machine's byte order, two bytes per unit and with
    // no byte-order mark.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) != text.size() * 2)
        return 2;
    file.close();

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* search = new QLineEdit;
    search->setObjectName(u"search"_s);
    auto* tree = new zelm::TZelmSearchTreeview;
    layout->addWidget(search);
    layout->addWidget(tree);
    // The edit is found by its object name, so it is named and placed in the same window before
    // the window is shown.
    tree->SetSearchBoxName(u"search"_s);
    tree->LoadFromFile(file.fileName());
    window.show();
    expect(tree->SearchBox() == search, "the named search box is bound once shown");

    search->setText(u"cherry"_s);
    expect(tree->SearchMode(), "typing puts the tree in search mode");
    // Fruits does not match but stays as the parent of Cherry; Colors and Red drop out.
    expect(nodes(*tree) == QStringList({u"0:Fruits"_s, u"1:Cherry"_s, u"2:Red cherry"_s}), "typing filters the tree");

    try {
        tree->LoadFromFile(folder.filePath(u"missing.txt"_s));
        expect(false, "a missing file throws");
    } catch (const zelm::EFOpenError& error) {
        expect(QString::fromStdU16String(error.Message()).contains(u"missing.txt"_s), "the message names the file");
    }
    expect(tree->SearchMode(), "a failed load changes nothing");

    search->clear();
    expect(nodes(*tree) == QStringList({u"0:Colors"_s, u"1:Red"_s, u"0:Fruits"_s, u"1:Cherry"_s, u"2:Red cherry"_s}),
           "an empty box shows the whole outline");
    QApplication::processEvents();
    return failures == 0 ? 0 : 1;
}
