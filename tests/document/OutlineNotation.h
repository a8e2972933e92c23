#pragma once
// Outlines written as text for the tests: "A[A1 B[B1] A3] C" is A with the children A1, B
// (with B1) and A3, then C. "+" before a name opens the item, "*" selects it. Every item built
// this way gets the record ("c:" + name, "l:" + name), so a test sees where records went.

#include "KeptBranch.h"
#include "OutlineTree.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace notation {

inline void Build(OutlineTree& tree, const QString& text) {
    std::vector<HTREEITEM> parents{TVI_NONE};
    std::vector<HTREEITEM> opened;
    HTREEITEM last = TVI_NONE;
    HTREEITEM select = TVI_NONE;
    bool open = false;
    bool selected = false;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == QLatin1Char('[')) {
            parents.push_back(last);
            ++i;
        } else if (c == QLatin1Char(']')) {
            parents.pop_back();
            ++i;
        } else if (c == QLatin1Char('+')) {
            open = true;
            ++i;
        } else if (c == QLatin1Char('*')) {
            selected = true;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else {
            qsizetype end = i;
            while (end < text.size() && !QStringLiteral("[]+* ").contains(text[end]))
                ++end;
            const std::string name = text.mid(i, end - i).toStdString();
            last = tree.InsertItem(name, parents.back());
            tree.SetItemData(last, std::make_unique<CItemData>("c:" + name, "l:" + name));
            if (open)
                opened.push_back(last);
            if (selected)
                select = last;
            open = selected = false;
            i = end;
        }
    }
    for (HTREEITEM item : opened)
        tree.Expand(item, true);
    if (select != TVI_NONE)
        tree.SelectItem(select);
}

// The outline in the same notation; "+" only on items that have children to show.
inline QString Describe(const OutlineTree& tree) {
    QString out;
    int previous = 0;
    tree.ForEachPreOrder(
        [&](HTREEITEM item, int level, const std::string& label, const CItemData*) {
            if (level > previous) {
                if (previous > 0)
                    out += QLatin1Char('[');
            } else {
                out += QString(previous - level, QLatin1Char(']'));
                out += QLatin1Char(' ');
            }
            if (tree.GetSelectedItem() == item)
                out += QLatin1Char('*');
            if (tree.IsItemExpanded(item))
                out += QLatin1Char('+');
            out += QString::fromStdString(label);
            previous = level;
        });
    if (previous > 1)
        out += QString(previous - 1, QLatin1Char(']'));
    return out;
}

inline HTREEITEM Find(const OutlineTree& tree, const std::string& label) {
    HTREEITEM found = TVI_NONE;
    tree.ForEachPreOrder([&](HTREEITEM item, int, const std::string& l, const CItemData*) {
        if (found == TVI_NONE && l == label)
            found = item;
    });
    return found;
}

// Kept branches in the same notation; "+" on items whose expanded flag is kept when flags is set.
inline QString DescribeKept(const KeptBranches& kept, bool flags = false) {
    QString out;
    int previous = -1;
    for (const KeptItem& k : kept.Items()) {
        const int level = int(k.level);
        if (level > previous) {
            if (previous >= 0)
                out += QLatin1Char('[');
        } else {
            out += QString(previous - level, QLatin1Char(']'));
            out += QLatin1Char(' ');
        }
        if (flags && k.expanded)
            out += QLatin1Char('+');
        out += QString::fromStdString(k.label);
        previous = level;
    }
    if (previous > 0)
        out += QString(previous, QLatin1Char(']'));
    return out;
}

// Names of the kept items whose record is not the one Build gave their name.
inline QStringList StrayKeptRecords(const KeptBranches& kept) {
    QStringList stray;
    for (const KeptItem& k : kept.Items()) {
        const std::string label = k.label;
        if (!k.hasRecord || k.caption != "c:" + label || k.location != "l:" + label)
            stray << QString::fromStdString(label);
    }
    return stray;
}

// Names of the items whose record is not the one Build gave their name.
inline QStringList StrayRecords(const OutlineTree& tree) {
    QStringList stray;
    tree.ForEachPreOrder([&](HTREEITEM, int, const std::string& label, const CItemData* record) {
        if (!record || record->caption != "c:" + label || record->location != "l:" + label ||
            !record->title.empty())
            stray << QString::fromStdString(label);
    });
    return stray;
}

} // namespace notation
