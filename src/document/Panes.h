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

IOutlinePane* TheOutlinePane();
void PublishOutlinePane(IOutlinePane* pane);  // the first one published stays
IPicturePane* ThePicturePane();
void PublishPicturePane(IPicturePane* pane);  // null withdraws it
