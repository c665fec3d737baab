#pragma once

#include <QHash>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

/// Which edges of its container a control keeps its distance to when the
/// container is resized; a control anchored to two opposite edges stretches.
enum class Anchor {
    Left = 0x1,
    Top = 0x2,
    Right = 0x4,
    Bottom = 0x8,
};
Q_DECLARE_FLAGS(Anchors, Anchor)
Q_DECLARE_OPERATORS_FOR_FLAGS(Anchors)

/// Places the controls of a container by their designed geometry and their
/// anchors: at the designed size every control is exactly where it was
/// designed; made larger or smaller, each keeps its distance to the edges it
/// is anchored to, and keeps its designed size along an axis where it is
/// anchored to one edge only.
class TAnchorLayout : public QObject {
public:
    /// Watches container, designed at designedSize; the controls added
    /// later are placed from then on.
    TAnchorLayout(QWidget* container, QSize designedSize);

    /// Anchors control to the given edges; its present geometry is its
    /// designed one.
    void Add(QWidget* control, Anchors anchors);

    /// Places every control for the container's present size.
    void Arrange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placement {
        QRect designed;
        Anchors anchors;
    };

    QWidget* container_;
    QSize designedSize_;
    QHash<QWidget*, Placement> placements_;
};
