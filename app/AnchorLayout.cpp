#include "AnchorLayout.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace {

/// One axis of a control: its designed start and length along it, moved
/// and stretched by the container's growth along it.
std::pair<int, int> Follow(int start, int length, int growth, bool nearEdge, bool farEdge)
{
    if (nearEdge && farEdge)
        return {start, std::max(0, length + growth)};
    if (farEdge)
        return {start + growth, length};
    return {start, length};
}

} // namespace

TAnchorLayout::TAnchorLayout(QWidget* container, QSize designedSize)
    : QObject(container), container_(container), designedSize_(designedSize)
{
    container->installEventFilter(this);
}

void TAnchorLayout::Add(QWidget* control, Anchors anchors)
{
    placements_.insert(control, {control->geometry(), anchors});
    Arrange();
}

void TAnchorLayout::Arrange()
{
    // Before the window is laid out the container has no size of its own
    // yet: everything stays where it was designed.
    if (!container_->testAttribute(Qt::WA_Resized) && !container_->isVisible())
        return;
    const int wider = container_->width() - designedSize_.width();
    const int taller = container_->height() - designedSize_.height();
    for (auto it = placements_.cbegin(); it != placements_.cend(); ++it) {
        const QRect& designed = it->designed;
        const Anchors anchors = it->anchors;
        const auto [x, width] = Follow(designed.x(), designed.width(), wider, anchors.testFlag(Anchor::Left),
                                       anchors.testFlag(Anchor::Right));
        const auto [y, height] = Follow(designed.y(), designed.height(), taller, anchors.testFlag(Anchor::Top),
                                        anchors.testFlag(Anchor::Bottom));
        it.key()->setGeometry(x, y, width, height);
    }
}

bool TAnchorLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == container_ && event->type() == QEvent::Resize)
        Arrange();
    return false;
}
