/*
 * Keeps a bounded list of paths, most recent first, loads and saves it through the profile store,
 * and rebuilds the matching items in a menu. The index of an entry ties these together: it gives
 * the stored name (index + 1), the number shown in the menu and the command id (first id + index).
 * Gaps found in the store therefore stay in the list as empty strings, which counting, writing and
 * the menu skip. UpdateMenu takes its texts from DisplayName, which shortens paths outside the
 * current folder with AbbreviatePath.
 */
#include "RecentFileList.h"

#include "CommandBars.h"
#include "ProfileStore.h"

#include <algorithm>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

bool IsSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Length of the root of a path: "/" , "C:\" or "\\server\share\".
qsizetype RootLength(const QString& path) {
    if (path.size() >= 3 && path[1] == QLatin1Char(':') && IsSeparator(path[2]))
        return 3;
    // Must come before the single-separator test, which would give \\srv\pics\a a root of length
    // 1. The scan starts behind the two leading separators and ends at the second one it meets,
    // here index 10, so the root is the 11 characters \\srv\pics\.
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        int seps = 0;
        for (qsizetype i = 2; i < path.size(); ++i) {
            if (IsSeparator(path[i]) && ++seps == 2)
                return i + 1;
        }
        return path.size();
    }
    if (!path.isEmpty() && IsSeparator(path[0]))
        return 1;
    return 0;
}

} // namespace

// With maxLength 20, the 25 characters of /home/ann/albums/trip.abm first become
// /.../ann/albums/trip.abm (24, too long), then /.../albums/trip.abm (20, returned). Below 13 even
// /.../trip.abm does not fit, and the bare name comes back although it may itself exceed
// maxLength.
QString AbbreviatePath(const QString& path, int maxLength) {
    if (path.size() <= maxLength)
        return path;
    qsizetype nameStart = path.size();
    while (nameStart > 0 && !IsSeparator(path[nameStart - 1]))
        --nameStart;
    const QString name = path.mid(nameStart);
    const qsizetype rootLen = RootLength(path);
    const QString root = path.left(rootLen);
    const QChar sep = nameStart > 0 ? path[nameStart - 1] : QLatin1Char('/');
    // Drop folders after the root, from the left, until the rest fits behind "...".
    qsizetype cut = rootLen;
    while (cut < nameStart) {
        const QString candidate = root + QStringLiteral("...") + sep + path.mid(cut);
        // While cut equals rootLen no folder has been dropped, so that candidate would only
        // lengthen the path.
        if (cut > rootLen && candidate.size() <= maxLength)
            return candidate;
        // Skip to the next folder.
        qsizetype next = cut;
        while (next < nameStart && !IsSeparator(path[next]))
            ++next;
        cut = next + 1;
    }
    const QString shortest = root + QStringLiteral("...") + sep + name;
    if (shortest.size() <= maxLength)
        return shortest;
    return name;
}

// The clamp keeps the command ids of entries within the kMaxSize ids that UpdateMenu searches and
// clears. Size 0 turns the list off: Add returns at once and ReadList leaves it empty.
RecentFileList::RecentFileList(int size, int maxDisplayLength, QString section, QString entryFormat,
                               int firstCommand)
    : size_(std::clamp(size, 0, kMaxSize)), maxDisplayLength_(maxDisplayLength),
      section_(std::move(section)), entryFormat_(std::move(entryFormat)),
      firstCommand_(firstCommand) {}

int RecentFileList::Count() const {
    return static_cast<int>(std::count_if(paths_.begin(), paths_.end(),
                                          [](const QString& p) { return !p.isEmpty(); }));
}

QString RecentFileList::Path(int index) const {
    return (index >= 0 && index < paths_.size()) ? paths_.at(index) : QString();
}

void RecentFileList::Add(const QString& path) {
    if (path.isEmpty() || size_ == 0)
        return;
    // With four slots holding A B C D, adding C gives C A B D, and adding E gives E A B C.
    paths_.removeAll(path);
    paths_.prepend(path);
    while (paths_.size() > size_)
        paths_.removeLast();
}

void RecentFileList::Remove(int index) {
    if (index >= 0 && index < paths_.size())
        paths_.removeAt(index);
}

void RecentFileList::ReadList() {
    paths_.clear();
    const QByteArray section = section_.toUtf8();
    for (int i = 1; i <= size_; ++i) {
        const QByteArray name = entryFormat_.arg(i).toUtf8();
        // A missing value is an empty entry: the others keep their places.
        paths_.append(QString::fromStdString(
            GetProfileString(section.constData(), name.constData(), {})));
    }
    // Only the tail is trimmed: with just File1 and File3 stored, the list is path, empty, path.
    while (!paths_.isEmpty() && paths_.last().isEmpty())
        paths_.removeLast();
}

void RecentFileList::WriteList() const {
    // One write for the whole list: a crash or another instance never sees half of it.
    std::vector<ProfileEntry> entries;
    for (int i = 0; i < paths_.size(); ++i) {
        if (paths_.at(i).isEmpty())
            continue;
        ProfileEntry e;
        // The number comes from the slot, not from the entries written so far, so a gap is still
        // there after the next ReadList.
        e.name = entryFormat_.arg(i + 1).toStdString();
        e.text = paths_.at(i).toStdString();
        entries.push_back(std::move(e));
    }
    WriteProfileSection(section_.toUtf8().constData(), entries);
}

QString RecentFileList::DisplayName(int index, const QString& currentFolder) const {
    const QString path = Path(index);
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    // Both folders are compared as cleaned text: a trailing slash or a ".." does not prevent a
    // match, but symbolic links are not resolved.
    if (!currentFolder.isEmpty() &&
        QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(currentFolder))
        return info.fileName();
    return AbbreviatePath(path, maxDisplayLength_);
}

void RecentFileList::UpdateMenu(QMenu* menu, CommandRouter* router, const QString& currentFolder) {
    if (!menu || !router)
        return;
    const int last = firstCommand_ + kMaxSize - 1;
    QList<QAction*> actions = menu->actions();
    qsizetype at = -1;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const int id = CommandIdOf(actions[i]);
        if (id >= firstCommand_ && id <= last) {
            if (at < 0)
                at = i;
            // The first file entry has the same id as the placeholder; without the grayed test a
            // file name could become the placeholder's text.
            if (id == firstCommand_ && actions[i]->property("grayed").toBool())
                placeholderText_ = actions[i]->text();
        }
    }
    if (at < 0)
        return; // this menu has no recent-file place
    QAction* before = nullptr;
    // Removes the unbroken run of items from the first hit on. The first foreign item marks where
    // the new ones go; if the run ends the menu, before stays null and insertAction appends.
    for (qsizetype i = at; i < actions.size(); ++i) {
        const int id = CommandIdOf(actions[i]);
        if (id >= firstCommand_ && id <= last) {
            menu->removeAction(actions[i]);
            actions[i]->deleteLater();
        } else {
            before = actions[i];
            break;
        }
    }
    if (Count() == 0) {
        // The placeholder also holds the list's place: with no item in the id range, the next
        // update would return without inserting anything.
        QAction* placeholder = router->CreateCommandAction(firstCommand_, placeholderText_, menu);
        placeholder->setProperty("grayed", true);
        placeholder->setEnabled(false);
        menu->insertAction(before, placeholder);
        return;
    }
    for (int i = 0; i < paths_.size(); ++i) {
        if (paths_.at(i).isEmpty())
            continue;
        QString name = DisplayName(i, currentFolder);
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const int number = i + 1;
        // Entries 1 to 9 have their digit as mnemonic and 10 has its 0; from 11 on there is none,
        // as the digits are taken.
        const QString prefix = number < 10    ? QStringLiteral("&%1 ").arg(number)
                               : number == 10 ? QStringLiteral("1&0 ")
                                              : QStringLiteral("%1 ").arg(number);
        QAction* a = router->CreateCommandAction(firstCommand_ + i, prefix + name, menu);
        menu->insertAction(before, a);
    }
}
