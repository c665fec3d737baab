#include "BusyCursor.h"

#include <QApplication>
#include <QWidget>

TBusyCursor::TBusyCursor(QWidget& window)
{
    // Set for every load and save: one that ends within a frame or two is
    // over before the cursor shows; the long ones are the files too big to
    // tell from their size alone how long they take.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!window.isVisible())
        return;
    // Every control, the views' viewports too, which repaint() of the
    // window alone leaves as they are; painted now, without running any
    // other event.
    window.update();
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->isVisible())
            control->update();
    }
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
}

TBusyCursor::~TBusyCursor()
{
    QApplication::restoreOverrideCursor();
}
