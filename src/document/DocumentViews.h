#pragma once
// What the document asks of the windows that show it. The frame hands the document one
// when it makes them; without one the document reads, writes and clears all the same.
// Column 0 shows the outline, column 1 the picture.

class DocumentViews {
public:
    virtual ~DocumentViews() = default;
    // Shows the selected item, or the empty page when nothing is selected.
    virtual void ShowSelection() = 0;
    virtual int ColumnClientWidth(int column) const = 0; // -1 when that column is not there
    virtual void SetColumnWidths(int first, int second) = 0;
    virtual bool FocusInColumn(int column) const = 0;
    virtual void ActivateNextColumn(bool previous) = 0; // wraps around
};
