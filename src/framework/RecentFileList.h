#pragma once
// The recently opened documents: up to 16 paths, most recent first, kept in the settings
// store's section "Recent File List" as "File1", "File2", ... and shown in the File menu
// in place of the "Recent File" item.

#include <QString>
#include <QStringList>

class CommandRouter;
class QMenu;

class RecentFileList {
public:
    static constexpr int kMaxSize = 16;
    static constexpr int kFirstCommand = 57616;

    RecentFileList(int size = 4, int maxDisplayLength = 30,
                   QString section = QStringLiteral("Recent File List"),
                   QString entryFormat = QStringLiteral("File%1"),
                   int firstCommand = kFirstCommand);

    int Size() const { return size_; } // number of slots
    int Count() const;                 // non-empty slots
    QString Path(int index) const;     // empty beyond the filled slots
    const QStringList& Paths() const { return paths_; }

    // Moves the path to the top, removing an earlier copy (paths compare exactly).
    void Add(const QString& path);
    void Remove(int index);

    void ReadList();
    // Deletes the section first, so entries beyond the list do not linger, then writes each
    // non-empty entry.
    void WriteList() const;

    // The menu text for an entry: the file name when it is in currentFolder, else the path
    // shortened to the display length.
    QString DisplayName(int index, const QString& currentFolder = {}) const;

    // Replaces the placeholder item (or the entries of an earlier update) with "&1 name", ...,
    // command ids firstCommand.. ; the grayed placeholder when the list is empty.
    void UpdateMenu(QMenu* menu, CommandRouter* router, const QString& currentFolder = {});

private:
    int size_;
    int maxDisplayLength_;
    QString section_;
    QString entryFormat_;
    int firstCommand_;
    QStringList paths_;
    QString placeholderText_ = QStringLiteral("Recent File");
};

// A path shortened to maxLength characters: the path itself when it fits, else the root,
// "...", and as many trailing folders as fit before the file name; the bare file name when
// even that does not fit.
QString AbbreviatePath(const QString& path, int maxLength);
