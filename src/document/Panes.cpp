/*
 * Keeps three unowned pointers, each null until its publish call sets it.
 */
#include "Panes.h"

namespace {
IOutlinePane* outlinePane = nullptr;
IPicturePane* picturePane = nullptr;
IPaneSplitter* splitter = nullptr;
} // namespace

IOutlinePane* TheOutlinePane() { return outlinePane; }
void PublishOutlinePane(IOutlinePane* pane) {
    // A second pane is ignored while one is set; null clears the slot for another.
    if (!outlinePane || !pane)
        outlinePane = pane;
}
IPicturePane* ThePicturePane() { return picturePane; }
void PublishPicturePane(IPicturePane* pane) { picturePane = pane; }
IPaneSplitter* TheSplitter() { return splitter; }
void PublishSplitter(IPaneSplitter* s) { splitter = s; }
