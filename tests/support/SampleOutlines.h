#pragma once

// The outlines every suite reasons about, in outline notation, with the trees
// they show unfiltered.

#include <QString>

namespace support {

/// Three top-level nodes with leaves at two depths.
inline const QString outlineA = QStringLiteral(
    "0:Colors;1:Red;1:Green;1:Blue;0:Fruits;1:Apple;1:Cherry;2:Red cherry;2:Black cherry;"
    "0:Tools;1:Shredder;1:Saw");
inline const QString treeA =
    QStringLiteral("Colors(Red,Green,Blue),Fruits(Apple,Cherry(Red cherry,Black cherry)),Tools(Shredder,Saw)");

/// A matching leaf and a kept parent side by side under one parent.
inline const QString outlineHome = QStringLiteral("0:Home;1:Room;2:Desk 1;2:Lamp;2:Shelf;3:Box 1;3:Box 2");
inline const QString treeHome = QStringLiteral("Home(Room(Desk 1,Lamp,Shelf(Box 1,Box 2)))");

/// A line two levels deeper than the one before it: the rebuild's level error.
inline const QString outlineLevelError = QStringLiteral("0:Root;2:Deep;0:Other");
inline const QString levelErrorMessage = QStringLiteral("Invalid level (2) for item \"Deep\"");

} // namespace support
