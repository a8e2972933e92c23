#pragma once
// The program's resource tables: strings by number, menu 128, accelerator table 128,
// toolbar 128 and the dialog templates. Plain data; the framework builds widgets from them.

#include <cstdint>
#include <span>

namespace res {

// The string with this id, or nullptr when there is none. Texts are UTF-8 and stand as the
// program shows them ("\n" separates a command's status prompt from its tooltip).
const char* String(int id);

// Menu: a flat list; Popup opens a submenu that runs until its matching End.
enum class MenuKind { Popup, Item, Separator, End };
struct MenuEntry {
    MenuKind kind;
    int id;            // command id for items, 0 otherwise
    const char* text;  // with "&" mnemonics and "\t" before the shortcut
    bool grayed;       // the "Recent File" placeholder
};
std::span<const MenuEntry> Menu(int id);

// Accelerators, in table order; when two have the same key the first one wins.
enum AccelModifier : unsigned { kShift = 1, kCtrl = 2, kAlt = 4 };
struct Accelerator {
    int qtKey;           // a Qt::Key value
    unsigned modifiers;  // AccelModifier bits
    int command;
};
std::span<const Accelerator> Accelerators(int id);

// Toolbar: command ids left to right, 0 for a separator.
std::span<const int> Toolbar(int id);

// Dialog templates in dialog units.
enum class ControlKind {
    Label, GroupBox, Edit, MultiLineEdit, PushButton, DefaultPushButton, CheckBox,
    RadioButton, ComboBox, DropDownList, ListBox, Slider, Icon, Frame
};
enum ControlStyle : unsigned {
    kNone = 0,
    kGroup = 1,        // starts a group of radio buttons
    kDisabled = 2,
    kHidden = 4,
    kVScroll = 8,
    kAutoHScroll = 16,
    kWantReturn = 32,
    kReadOnly = 64,
    kMultiSelect = 128,
    kSort = 256,
    kNumber = 512,
    kPassword = 1024,
    kCenter = 2048,    // static text centred in its rectangle
    kBorder = 4096,    // a list box or edit with a border
    kHScroll = 8192,   // a horizontal scroll bar
};
// Dialog-level styles.
enum DialogStyle : unsigned {
    kDlgPlain = 0,         // caption and modal frame only, no system menu
    kDlgSysMenu = 1,       // system menu and close box
    kDlgResizable = 2,     // a sizing frame
    kDlgMaximizeBox = 4,
    kDlgChild = 8,         // a property page: a child without a frame of its own
};
struct ControlTemplate {
    ControlKind kind;
    int id;            // -1 for static controls without an id
    const char* text;
    int x, y, cx, cy;  // dialog units
    unsigned style;    // ControlStyle bits
};
struct DialogTemplate {
    int id;
    const char* caption;
    int cx, cy;        // dialog units
    const char* fontName;
    int fontSize;
    std::span<const ControlTemplate> controls;
    unsigned style = kDlgSysMenu;  // DialogStyle bits
};
const DialogTemplate* Dialog(int id);  // nullptr when unknown
std::span<const DialogTemplate> AllDialogs();

// An Icon control's text is the Qt resource path of its picture (":/icons/128.png").
// Resource paths: ":/icons/128.png" (also 128-48.png and 128-256.png for the desktop),
// ":/icons/133.png", ":/cursors/163.png" (hot spot 1,1), ":/tree/0.png" .. ":/tree/5.png",
// ":/toolbar/<command id>.png", ":/script.js".

// Makes sure the compiled-in pictures and script are registered; cheap, may be called often.
// Every accessor above already calls it, so users of the tables need not.
void InitResources();

} // namespace res
