#include "BusyCursor.h"

#include <QApplication>
#include <QWidget>

TBusyCursor::TBusyCursor(QWidget& window)
{
    // Set for every load and save: one that ends within a frame or two is
    // over before the cursor shows; the long ones are the files too big to
    // tell from their size alone how long they take.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (window.isVisible())
        window.repaint();
}

TBusyCursor::~TBusyCursor()
{
    QApplication::restoreOverrideCursor();
}
