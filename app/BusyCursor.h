#pragma once

class QWidget;

/// The wait cursor over the program while a load or save runs, for as long
/// as this lives. It first repaints the window, so that what a dialog that
/// just closed covered is drawn again before the work holds the event loop.
class TBusyCursor {
public:
    explicit TBusyCursor(QWidget& window);
    ~TBusyCursor();

    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
