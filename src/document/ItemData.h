#pragma once
#include <string>

// The record of an outline item: title, caption and picture location as byte strings.
// While attached to an item its title is empty: the item's label holds the title.
struct CItemData {
    std::string title;
    std::string caption;
    std::string location;

    CItemData() = default;
    CItemData(std::string caption_, std::string location_)
        : caption(std::move(caption_)), location(std::move(location_)) {}
};
