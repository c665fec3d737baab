// A search box above an outline tree: typing filters the tree.
// Run it with an outline file: searchbox outline.txt
#include <Zelm/OutlineCore/Exceptions.h>
#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <QApplication>
#include <QLineEdit>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: searchbox OUTLINE-FILE\n";
        return 2;
    }

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* search = new QLineEdit;
    auto* tree = new zelm::TZelmSearchTreeview;
    layout->addWidget(search);
    layout->addWidget(tree);

    tree->SetSearchBox(search); // from its next change on, the box's text filters the tree
    tree->SetOnLeafNodeChecked([&window](QObject*, const zelm::TTreeNode& leaf) {
        window.setWindowTitle(leaf.Text()); // a left press on a leaf's label
    });

    try {
        tree->LoadFromFile(app.arguments().at(1));
    } catch (const zelm::Exception& error) { // EFOpenError, EFReadError, ETreeViewError
        QTextStream(stderr) << QString::fromStdU16String(error.Message()) << '\n';
        return 1;
    }

    window.show();
    return app.exec();
}
