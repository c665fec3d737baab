#pragma once

#include "Exceptions.h"
#include "OutlineItemModel.h"
#include "zelmSearchTreeview.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace fixture {

/// Writes an outline given as "level:text" lines joined by ';' (each level is
/// that many tabs) as a UTF-16LE file with CR LF line ends.
inline QString writeOutline(const QTemporaryDir& dir, const QString& name, const QString& outline)
{
    QString text;
    if (!outline.isEmpty()) {
        for (const QString& line : outline.split(u';')) {
            const qsizetype colon = line.indexOf(u':');
            text += QString(line.left(colon).toInt(), u'\t') + line.mid(colon + 1) + QStringLiteral("\r\n");
        }
    }
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return path;
}

/// The shown tree as "Text(Child,Child),Text"; expanded nodes are marked "+".
inline QString render(const TZelmSearchTreeview& tree, const QModelIndex& parent = {}, bool marks = false)
{
    const QAbstractItemModel* model = tree.model();
    QStringList parts;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        QString part = index.data().toString();
        if (marks && tree.isExpanded(index))
            part += u'+';
        if (model->hasChildren(index))
            part += u'(' + render(tree, index, marks) + u')';
        parts << part;
    }
    return parts.join(u',');
}

/// The index of the first node whose text is text, searched in pre-order.
inline QModelIndex find(const QAbstractItemModel* model, const QString& text, const QModelIndex& parent = {})
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == text)
            return index;
        if (const QModelIndex below = find(model, text, index); below.isValid())
            return below;
    }
    return {};
}

/// The bytes of a file, or "<missing>".
inline QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace fixture
