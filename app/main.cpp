// Quorvel: the searchable outline tree at work in one window.
#include "Application.h"
#include "QuorvelMain.h"

int main(int argc, char* argv[])
{
    Application application(argc, argv);
    // Construction loads the first sample; an error there has already been
    // shown when the window opens.
    TFormSearchTreeview window;
    FormSearchTreeview = &window;
    window.show();
    const int result = application.exec(); // until the window is closed
    FormSearchTreeview = nullptr;
    return result;
}
