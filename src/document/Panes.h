#pragma once
// The program-wide references to the two panes of the main window. The outline lives in the
// outline pane; the document, the file reader and writer and every feature reach it here.
// The panes publish themselves when first initialised.

#include "OutlineTree.h"
#include <string>

class IPicturePane {
public:
    virtual ~IPicturePane() = default;
    // Builds the page for these texts and shows it; three empty texts show the empty page.
    virtual void ShowItemPage(const std::string& title, const std::string& caption,
                              const std::string& location) = 0;
};

class IOutlinePane {
public:
    virtual ~IOutlinePane() = default;
    virtual OutlineTree& Tree() = 0;
    // Shows the selected item (or the empty page) in the picture pane.
    virtual void ShowSelectedItem() = 0;
};

// The frame's splitter, for the document's pane-layout commands. Column 0 holds the outline
// pane, column 1 the picture pane.
class IPaneSplitter {
public:
    virtual ~IPaneSplitter() = default;
    virtual int PaneClientWidth(int column) const = 0;   // -1 when that pane does not exist
    virtual void SetColumnWidths(int outline, int picture) = 0;
    virtual bool FocusInPane(int column) const = 0;
    virtual void ActivateNextPane(bool previous) = 0;    // wraps around
};

IOutlinePane* TheOutlinePane();
void PublishOutlinePane(IOutlinePane* pane);  // the first one published stays
IPicturePane* ThePicturePane();
void PublishPicturePane(IPicturePane* pane);  // null withdraws it
IPaneSplitter* TheSplitter();
void PublishSplitter(IPaneSplitter* splitter);   // null withdraws it
