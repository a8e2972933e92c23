// Draws the program's pictures: toolbar buttons, tree images, the program icon, the Drop and
// Paste icon and the drag cursor. Run it with the resources folder as its argument; the PNGs it
// writes are committed, so a normal build does not need this tool.
//
// Small pictures are pixel art: one character per pixel, looked up in the palette below.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// The pixel grids read one row per line; keep the formatter away from them.
// clang-format off
namespace {

// Letters are case sensitive: g is grey and G green, b blue and B brown. FromGrid reports a letter
// missing here, while Recolour and DragCursor use at(), which throws. Keep the colours distinct,
// because Recolour knows a pixel by its colour alone, not by the letter it came from.
const std::map<char, QColor> kPalette = {
    {'.', QColor(0, 0, 0, 0)},        {'k', QColor(0x10, 0x10, 0x10)},
    {'d', QColor(0x50, 0x50, 0x50)},  {'g', QColor(0x80, 0x80, 0x80)},
    {'l', QColor(0xc0, 0xc0, 0xc0)},  {'w', QColor(0xff, 0xff, 0xff)},
    {'p', QColor(0xff, 0xf8, 0xd8)},  {'y', QColor(0xf8, 0xd0, 0x48)},
    {'o', QColor(0xb0, 0x80, 0x10)},  {'b', QColor(0x20, 0x58, 0xc8)},
    {'c', QColor(0x88, 0xc0, 0xf8)},  {'n', QColor(0x10, 0x28, 0x78)},
    {'r', QColor(0xd0, 0x28, 0x28)},  {'m', QColor(0x80, 0x10, 0x10)},
    {'G', QColor(0x28, 0xa0, 0x38)},  {'D', QColor(0x10, 0x68, 0x20)},
    {'s', QColor(0xa8, 0xd8, 0xff)},  {'h', QColor(0x50, 0xa8, 0x40)},
    {'u', QColor(0xff, 0xe0, 0x20)},  {'t', QColor(0x40, 0x88, 0xe0)},
    {'e', QColor(0xe8, 0xe8, 0xe8)},  {'B', QColor(0x8a, 0x5a, 0x2a)},
    {'L', QColor(0xc8, 0x90, 0x50)},  {'v', QColor(0x60, 0x30, 0xa0)},
    {'V', QColor(0xa0, 0x70, 0xe0)},
};

// Turns a grid into an image and ends the program with status 1 at the first mistake in the
// drawing; the name serves only the messages. Rows are plain string pointers, so the compiler
// accepts a grid with a row missing or a row of odd length, and the checks have to happen here.
QImage FromGrid(const char* name, const std::vector<const char*>& rows, int width, int height)
{
    if (int(rows.size()) != height) {
        std::fprintf(stderr, "%s: %d rows, want %d\n", name, int(rows.size()), height);
        std::exit(1);
    }
    // The constructor leaves the pixels uninitialised. The two size checks make the loops below
    // reach each of them, dots included. ARGB32 stores colour and alpha unmultiplied, so a colour
    // read back equals its palette entry, as Recolour requires.
    QImage img(width, height, QImage::Format_ARGB32);
    int y = 0;
    for (const char* row : rows) {
        // Must come before the inner loop, which reads row[x] up to the width: a 15-character row
        // in a 16-wide grid would yield its terminating zero as the last colour, and a shorter one
        // would be read past its end. The y in the messages counts from 0 at the top.
        if (int(std::string(row).size()) != width) {
            std::fprintf(stderr, "%s row %d: %d columns, want %d\n", name, y,
                         int(std::string(row).size()), width);
            std::exit(1);
        }
        for (int x = 0; x < width; ++x) {
            auto it = kPalette.find(row[x]);
            if (it == kPalette.end()) {
                std::fprintf(stderr, "%s row %d: unknown colour '%c'\n", name, y, row[x]);
                std::exit(1);
            }
            img.setPixelColor(x, y, it->second);
        }
        ++y;
    }
    return img;
}

// The selected form of an icon: each palette colour "from" painted as "to".
void Recolour(QImage& img, std::initializer_list<std::pair<char, char>> swaps)
{
    // Works in place. Colours not named in the swaps keep their value, so outlines drawn in k
    // survive in the selected forms.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // The colour is copied before any swap is tried and compared as it was. With the pairs
            // d to b and b to r, a pixel drawn as d ends as b and isn't carried on to r, whatever
            // the order of the pairs.
            const QColor c = img.pixelColor(x, y);
            for (const auto& [from, to] : swaps)
                if (c == kPalette.at(from)) {
                    img.setPixelColor(x, y, kPalette.at(to));
                    break;
                }
        }
}


// Writes one PNG, replacing a file of the same name, or ends the program with status 1. Files
// saved before the failure stay on disk, so a failed run can leave the folder partly updated.
void Save(const QImage& img, const QString& path)
{
    // QImage::save doesn't create folders, so the parent is made first: for root/toolbar/57600.png
    // that is root/toolbar. A folder that exists already is no error.
    QDir().mkpath(QFileInfo(path).path());
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Toolbar buttons, 16 by 15.
struct Button {
    // Becomes the file name, so 57600 is written as toolbar/57600.png. Of two entries with the
    // same id, the later would overwrite the earlier.
    int id;
    const char* name;
    std::vector<const char*> rows;
};

// main writes one file per entry, so a new button needs only an entry with its own id and 15 rows
// of 16 characters.
const std::vector<Button> kButtons = {
    {57600, "new", {
        "................",
        "...kkkkkkkk.....",
        "...kwwwwwwkk....",
        "...kwwwwwwklk...",
        "...kwwwwwwkllk..",
        "...kwwwwwwkkkkk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kkkkkkkkkkkk.",
        "................"}},
    {57601, "open", {
        "................",
        ".........kkk....",
        "........k...k.k.",
        ".............kk.",
        ".kkk........kkk.",
        "kyuyk.kkk.......",
        "kuyuykkkkkkkk...",
        "kyuyuyuyuyuyk...",
        "kuyuykkkkkkkkkkk",
        "kyuykooooooooook",
        "kuykooooooooook.",
        "kykooooooooook..",
        "kkooooooooook...",
        "kkkkkkkkkkkk....",
        "................"}},
    {57603, "save", {
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kbklllllllllkbk",
        ".kbkwwwwwwwwwkbk",
        ".kbklllllllllkbk",
        ".kbkwwwwwwwwwkbk",
        ".kbkkkkkkkkkkkbk",
        ".kbbbbbbbbbbbbbk",
        ".kbbkkkkkkkkkbbk",
        ".kbbkllllkddkbbk",
        ".kbbkllllkddkbbk",
        ".kbbkllllkddkbbk",
        ".kbbkllllllllkbk",
        "..kkkkkkkkkkkkkk",
        "................"}},
    {57607, "print", {
        "................",
        "....kkkkkkkkk...",
        "....kwwwwwwwk...",
        "....kwkkkkkwk...",
        "....kwwwwwwwk...",
        "..kkkkkkkkkkkkk.",
        ".kllllllllllllk.",
        ".klllllllllGGlk.",
        ".kllllllllllllk.",
        ".kkkkkkkkkkkkkk.",
        ".kgkwwwwwwwwkgk.",
        ".kgkwkkkkkkwkgk.",
        ".kkkwwwwwwwwkkk.",
        "....kkkkkkkkk...",
        "................"}},
    {32808, "email", {
        "................",
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kwkwwwwwwwwkwk.",
        ".kwwkwwwwwwkwwk.",
        ".kwwwkwwwwkwwwk.",
        ".kwwwwkwwkwwwwk.",
        ".kwwwwwkkwwwwwk.",
        ".kwwwwkwwkwwwwk.",
        ".kwwwkwwwwkwwwk.",
        ".kwwkwwwwwwkwwk.",
        ".kwkwwwwwwwwkwk.",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................"}},
    {32771, "addabove", {
        "................",
        "...DD...........",
        "...GD...........",
        ".DDGDDD.bbbbbbbb",
        ".GGGGGD.bbbbbbbb",
        "...GD...........",
        "...GD...........",
        "................",
        "................",
        ".kkkkk..........",
        ".kwwwk..........",
        ".kwwwk..dddddddd",
        ".kwwwk..dddddddd",
        ".kkkkk..........",
        "................"}},
    {32772, "addbelow", {
        "................",
        ".kkkkk..........",
        ".kwwwk..........",
        ".kwwwk..dddddddd",
        ".kwwwk..dddddddd",
        ".kkkkk..........",
        "................",
        "................",
        "...DD...........",
        "...GD...........",
        ".DDGDDD.bbbbbbbb",
        ".GGGGGD.bbbbbbbb",
        "...GD...........",
        "...GD...........",
        "................"}},
    {32773, "indent", {
        "................",
        ".dddddddddddddd.",
        "................",
        ".dddddddddddddd.",
        "................",
        ".b......bbbbbbb.",
        ".bb.............",
        ".bbb....bbbbbbb.",
        ".bb.............",
        ".b......bbbbbbb.",
        "................",
        ".dddddddddddddd.",
        "................",
        ".dddddddddddddd.",
        "................"}},
    {32774, "unindent", {
        "................",
        ".dddddddddddddd.",
        "................",
        ".dddddddddddddd.",
        "................",
        "...b....bbbbbbb.",
        "..bb............",
        ".bbb....bbbbbbb.",
        "..bb............",
        "...b....bbbbbbb.",
        "................",
        ".dddddddddddddd.",
        "................",
        ".dddddddddddddd.",
        "................"}},
    {32776, "edit", {
        "...........kk...",
        "..........krrk..",
        ".........krrrk..",
        "........kyykk...",
        ".......kyyyk....",
        "......kyyyk.....",
        ".....kyyyk......",
        "....kyyyk.......",
        "...kLyyk........",
        "..kLLLk.........",
        "..kdLk..........",
        "..kkk...........",
        "................",
        "..bbbbbbbbbbbbb.",
        "................"}},
    {57635, "cut", {
        "................",
        "....k.....k.....",
        "....k.....k.....",
        "....k....kk.....",
        ".....k...k......",
        ".....kk.kk......",
        "......kkk.......",
        ".......k........",
        "......bkb.......",
        ".....bb.bbbb....",
        "..bbbb..b..b....",
        ".b..b...b..b....",
        ".b..b....bb.....",
        "..bb............",
        "................"}},
    {57634, "copy", {
        "................",
        ".kkkkkkk........",
        ".kwwwwwkk.......",
        ".kwkkkwklk......",
        ".kwwwwwkkkkkkk..",
        ".kwkkkkkwwwwwkk.",
        ".kwwwwkwkkkwwklk",
        ".kwkkkkwwwwwwkkk",
        ".kwwwwkwkkkkkwwk",
        ".kkkkkkwwwwwwwwk",
        "......kwkkkkkkwk",
        "......kwwwwwwwwk",
        "......kwkkkkkkwk",
        "......kwwwwwwwwk",
        "......kkkkkkkkkk"}},
    {57637, "paste", {
        "....kkkkk.......",
        ".kkkklllkkkk....",
        ".kBkgggggkBk....",
        ".kBBBBBBBBBk....",
        ".kBBBBBBBBBk....",
        ".kBBBBkkkkkkkk..",
        ".kBBBBkwwwwwwkk.",
        ".kBBBBkwkkkkwklk",
        ".kBBBBkwwwwwwkkk",
        ".kBBBBkwkkkkkwwk",
        ".kBBBBkwwwwwwwwk",
        ".kBBBBkwkkkkkkwk",
        ".kkkkkkwwwwwwwwk",
        "......kwwwwwwwwk",
        "......kkkkkkkkkk"}},
    {32775, "delete", {
        "................",
        "..mm.......mm...",
        "..mrm.....mrm...",
        "...mrm...mrm....",
        "....mrm.mrm.....",
        ".....mrrrm......",
        "......mrm.......",
        ".....mrrrm......",
        "....mrm.mrm.....",
        "...mrm...mrm....",
        "..mrm.....mrm...",
        "..mm.......mm...",
        "................",
        "................",
        "................"}},
    {32798, "search", {
        "................",
        "....kkkk........",
        "..kkcwwckk......",
        "..kcwwcccck.....",
        ".kcwwcccccck....",
        ".kcwcccccccck...",
        ".kccccccccccck..",
        ".kccccccccccck..",
        "..kccccccccck...",
        "..kkccccccckk...",
        "....kkkkkkkggk..",
        "...........kggk.",
        "............kggk",
        ".............kkk",
        "................"}},
    {32799, "viewprevious", {
        "................",
        ".kkkkkkkkkk.....",
        ".kwwwwwwwwk.....",
        ".kwddddddwk.....",
        ".kwwwwwwwwk.....",
        ".kwddddddwk.....",
        ".kwwwwwkkkk.....",
        ".kwddkkcwcck....",
        ".kwwkcwccccck...",
        ".kwwkccccccck...",
        ".kkkkccccccck...",
        ".....kccccck....",
        "......kkkkkgg...",
        "...........kgg..",
        "............kk.."}},
    {32801, "next", {
        "...........bbb..",
        "...........bbb..",
        "...........bbb..",
        "...........bbb..",
        ".........bbbbbbb",
        "..........bbbbb.",
        "..kkkk.....bbb..",
        ".kcwwck.....b...",
        "kcwcccck........",
        "kccccccck.......",
        "kccccccck.......",
        ".kccccck........",
        "..kkkkggg.......",
        "........ggg.....",
        ".........gg....."}},
    {32803, "previous", {
        "............b...",
        "...........bbb..",
        "..........bbbbb.",
        ".........bbbbbbb",
        "...........bbb..",
        "...........bbb..",
        "..kkkk.....bbb..",
        ".kcwwck....bbb..",
        "kcwcccck........",
        "kccccccck.......",
        "kccccccck.......",
        ".kccccck........",
        "..kkkkggg.......",
        "........ggg.....",
        ".........gg....."}},
    {32804, "slideshow", {
        "kkkkkkkkkkkkkkkk",
        "kggggggggggggggk",
        ".kssssssssssssk.",
        ".kssssssssuussk.",
        ".ksssssssuuuusk.",
        ".ksssssssuuuusk.",
        ".kssshsssssussk.",
        ".ksshhhssssssk..",
        ".kshhhhhssshhsk.",
        ".khhhhhhhhhhhhk.",
        ".kkkkkkkkkkkkkk.",
        ".......kk.......",
        "......k..k......",
        ".....k....k.....",
        "....k......k...."}},
    {32811, "maxoutline", {
        "kkkkkkkkkkkkkkkk",
        "kbbbbbbbbbbbbbbk",
        "kkkkkkkkkkkkkkkk",
        "kwwwwwwwwwwwkssk",
        "kwdwwwwwwwwwkssk",
        "kwkddddddwwwkssk",
        "kwwwwwwwwwwwkssk",
        "kwwkwdddddwwkssk",
        "kwwwwwwwwwwwkssk",
        "kwwkwddddwwwkhhk",
        "kwwwwwwwwwwwkhhk",
        "kwkdddddddwwkhhk",
        "kwwwwwwwwwwwkhhk",
        "kkkkkkkkkkkkkkkk",
        "................"}},
    {33024, "thumbnails", {
        "kkkkkkkkkkkkkkkk",
        "kwwwwwwwwwwwwwwk",
        "kwkkkkwkkkkwkkkk",
        "kwksskwkuskwkshk",
        "kwkhhkwkhhkwkhhk",
        "kwkkkkwkkkkwkkkk",
        "kwwwwwwwwwwwwwwk",
        "kwkkkkwkkkkwkkkk",
        "kwkuskwksskwkssk",
        "kwkhhkwkhhkwkhhk",
        "kwkkkkwkkkkwkkkk",
        "kwwwwwwwwwwwwwwk",
        "kwdddwwdddwwdddk",
        "kkkkkkkkkkkkkkkk",
        "................"}},
    {32789, "maxpicture", {
        "kkkkkkkkkkkkkkkk",
        "kbbbbbbbbbbbbbbk",
        "kkkkkkkkkkkkkkkk",
        "kwwkssssssssuusk",
        "kwdkssssssuuuusk",
        "kwwkssssssuuuusk",
        "kwdksssssssuussk",
        "kwwksssshsssssk.",
        "kwdkssshhhssshhk",
        "kwwksshhhhhshhhk",
        "kwdkshhhhhhhhhhk",
        "kwwkhhhhhhhhhhhk",
        "kwwkhhhhhhhhhhhk",
        "kkkkkkkkkkkkkkkk",
        "................"}},
    {32788, "both", {
        "kkkkkkkkkkkkkkkk",
        "kbbbbbbbbbbbbbbk",
        "kkkkkkkkkkkkkkkk",
        "kwwwwwwksssssssk",
        "kwdwwwwkssssuusk",
        "kwkdddwksssuuusk",
        "kwwwwwwkssssussk",
        "kwwkddwksshssssk",
        "kwwwwwwkshhhsshk",
        "kwwkdddkhhhhhhhk",
        "kwwwwwwkhhhhhhhk",
        "kwkddddkhhhhhhhk",
        "kwwwwwwkhhhhhhhk",
        "kkkkkkkkkkkkkkkk",
        "................"}},
    {57664, "about", {
        "................",
        ".....nnnnnn.....",
        "....nbbbbbbn....",
        "...nbbbwwbbbn...",
        "..nbbbbwwbbbbn..",
        "..nbbbbbbbbbbn..",
        "..nbbbwwwbbbbn..",
        "..nbbbbwwbbbbn..",
        "..nbbbbwwbbbbn..",
        "..nbbbbwwbbbbn..",
        "...nbbwwwwbbn...",
        "....nbbbbbbn....",
        ".....nnnnnn.....",
        "................",
        "................"}},
    {57669, "contexthelp", {
        "k...............",
        "kk..............",
        "kwk.............",
        "kwwk............",
        "kwwwk.....nnnn..",
        "kwwwwk...nbwwbn.",
        "kwwwwwk..nwbbwn.",
        "kwwwwwwk.nbbbwn.",
        "kwwwkkkk.nbbwbn.",
        "kwkwk....nbbwbn.",
        "kk.kwk...nbbbbn.",
        "k..kwk...nbbwbn.",
        "....kwk...nnnn..",
        "....kk..........",
        "................"}},
};

// Tree images, 18 by 18: open book, closed book, page; each followed by its selected form.
QImage TreeOpenBook(bool selected)
{
    QImage img = FromGrid("openbook", {
        "..................",
        "..................",
        "..................",
        "..kkkk......kkkk..",
        ".kwwwwkk..kkwwwwk.",
        ".kwddwwwkkwwwddwk.",
        ".kwwwwddwkwddwwwk.",
        ".kwddwwwwkwwwwddk.",
        ".kwwwwddwkwddwwwk.",
        ".kwddwwwwkwwwwddk.",
        ".kwwwwddwkwddwwwk.",
        ".kwddwwwwkwwwwwwk.",
        ".kwwwwwwwkwwwwwwk.",
        ".kbkkkwwwkwwwkkkbk",
        ".kbbbbkkkkkkkbbbbk",
        "..kkkkbbbbbbbkkkk.",
        "......kkkkkkk.....",
        ".................."}, 18, 18);
    // Selected, the book being read: warm paper, blue lines.
    if (selected)
        Recolour(img, {{'w', 'p'}, {'d', 'b'}, {'b', 'r'}});
    return img;
}

QImage TreeClosedBook(bool selected)
{
    QImage img = FromGrid("closedbook", {
        "..................",
        "..................",
        "....kkkkkkkkkkkk..",
        "...kbbbbbbbbbbbk..",
        "...kbbbbbbbbbbbk..",
        "..kkbkkkkkkkkbbk..",
        "..knbkwwwwwwkbbk..",
        "..knbkwwwwwwkbbk..",
        "..knbkkkkkkkkbbk..",
        "..knbbbbbbbbbbbk..",
        "..knbbbbbbbbbbbk..",
        "..knbbbbbbbbbbbk..",
        "..knbbbbbbbbbbbk..",
        "..knkkkkkkkkkkkk..",
        "..knwlwlwlwlwlwk..",
        "..kkkkkkkkkkkkk...",
        "..................",
        ".................."}, 18, 18);
    // The letter w fills both the label on the cover and the page edges at the foot, so both turn
    // yellow. The l pixels between the page edges aren't listed and stay grey, and the spine
    // follows the cover from dark blue to dark red.
    if (selected)
        Recolour(img, {{'b', 'r'}, {'n', 'm'}, {'w', 'u'}});
    return img;
}

QImage TreePage(bool selected)
{
    QImage img = FromGrid("page", {
        "..................",
        "...kkkkkkkkk......",
        "...kwwwwwwwkk.....",
        "...kwwwwwwwklk....",
        "...kwddddwwkllk...",
        "...kwwwwwwwkkkkk..",
        "...kwddddddddwwk..",
        "...kwwwwwwwwwwwk..",
        "...kwddddddddwwk..",
        "...kwwwwwwwwwwwk..",
        "...kwdddddddwwwk..",
        "...kwwwwwwwwwwwk..",
        "...kwddddddddwwk..",
        "...kwwwwwwwwwwwk..",
        "...kwdddddwwwwwk..",
        "...kwwwwwwwwwwwk..",
        "...kkkkkkkkkkkkk..",
        ".................."}, 18, 18);
    // Only paper and text lines change; the folded corner is drawn in l and stays grey.
    if (selected)
        Recolour(img, {{'w', 'p'}, {'d', 'b'}});
    return img;
}

// The program icon: a leather photo album with a photograph mounted on its cover. Drawn in
// a 256-unit square and scaled to each size.
QImage ProgramIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    // A new image holds undefined pixels and the painter touches only what the shapes cover, so
    // without this the margin around the album would show garbage.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are in the 256-unit square, and pen widths shrink with them: at
    // size 32 the factor is 0.125 and a pen of 4 becomes half a pixel. The divisor is a double
    // because integer division would give 0 for sizes below 256.
    p.scale(size / 256.0, size / 256.0);

    // Pages seen at the edge, under the cover.
    QPainterPath pages;
    // Shapes are painted back to front. The page block reaches x = 236 and y = 236 while the
    // cover, painted later, ends at 220 and 232, so a strip 16 units wide stays visible on the
    // right and one of 4 at the bottom.
    pages.addRoundedRect(QRectF(40, 30, 196, 206), 10, 10);
    p.fillPath(pages, QColor(0xf2, 0xec, 0xdc));
    p.setPen(QPen(QColor(0x90, 0x80, 0x60), 4));
    // drawPath also fills with the current brush. None has been set yet, so this adds just the
    // outline. A brush set earlier would paint over the page colour here, and over the leather
    // further down.
    p.drawPath(pages);
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(226 - i * 0, 48 + i * 60), QPointF(226, 78 + i * 60));

    // Cover.
    QPainterPath cover;
    cover.addRoundedRect(QRectF(20, 18, 200, 214), 14, 14);
    QLinearGradient leather(20, 18, 220, 232);
    leather.setColorAt(0, QColor(0xb0, 0x34, 0x2c));
    leather.setColorAt(1, QColor(0x6c, 0x14, 0x14));
    p.fillPath(cover, leather);
    p.setPen(QPen(QColor(0x40, 0x08, 0x08), 5));
    p.drawPath(cover);

    // Spine.
    QLinearGradient spineGrad(20, 0, 62, 0);
    spineGrad.setColorAt(0, QColor(0x50, 0x0c, 0x0c));
    spineGrad.setColorAt(1, QColor(0x8c, 0x20, 0x1c));
    QPainterPath spine;
    // Same left edge, top, height and corner radius as the cover, so the outer corners coincide.
    // The right side lies at x = 62, where the gold line follows.
    spine.addRoundedRect(QRectF(20, 18, 42, 214), 14, 14);
    p.fillPath(spine, spineGrad);
    p.setPen(QPen(QColor(0xe0, 0xb8, 0x50), 4));
    p.drawLine(QPointF(62, 24), QPointF(62, 226));
    for (int y : {50, 200})
        p.drawLine(QPointF(28, y), QPointF(56, y));

    // Photograph with a white border, slightly tilted.
    p.save();
    // Moving comes before turning, so the photograph turns about its own centre, placed at (142,
    // 118); the other way round the offset would be turned as well. A negative angle turns
    // counter-clockwise. The tilted frame spans about x = 74 to 210, between the spine at 62 and
    // the cover's edge at 220.
    p.translate(142, 118);
    p.rotate(-6);
    QRectF frame(-62, -58, 124, 116);
    p.setPen(Qt::NoPen);
    // The shadow is black at 70 of 255 opacity and has to come before the frame, which hides it
    // except along the right and lower sides. Drawn afterwards it would darken the white border.
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRect(frame.translated(5, 6));
    p.setBrush(QColor(0xfc, 0xfc, 0xf8));
    p.drawRect(frame);
    QRectF photo = frame.adjusted(9, 9, -9, -9);
    QLinearGradient sky(photo.topLeft(), photo.bottomLeft());
    sky.setColorAt(0, QColor(0x3c, 0x8c, 0xe8));
    sky.setColorAt(1, QColor(0xb8, 0xe0, 0xff));
    p.setBrush(sky);
    p.drawRect(photo);
    p.setClipRect(photo);
    p.setBrush(QColor(0xff, 0xd8, 0x30));
    p.drawEllipse(QPointF(photo.right() - 26, photo.top() + 24), 13, 13);
    QPainterPath hills;
    // Each hill is a curve along the top, then straight lines down the right side and back along
    // the bottom, closed on the left. y grows downward, so bottom() - 30 lies 30 units above the
    // lower edge.
    hills.moveTo(photo.left(), photo.bottom() - 30);
    hills.cubicTo(photo.left() + 30, photo.bottom() - 62, photo.left() + 60,
                  photo.bottom() - 20, photo.right() - 30, photo.bottom() - 48);
    hills.lineTo(photo.right(), photo.bottom() - 40);
    hills.lineTo(photo.right(), photo.bottom());
    hills.lineTo(photo.left(), photo.bottom());
    hills.closeSubpath();
    p.setBrush(QColor(0x3c, 0x9c, 0x3c));
    p.drawPath(hills);
    QPainterPath front;
    front.moveTo(photo.left(), photo.bottom() - 10);
    front.cubicTo(photo.left() + 50, photo.bottom() - 34, photo.right() - 40,
                  photo.bottom() - 2, photo.right(), photo.bottom() - 22);
    front.lineTo(photo.right(), photo.bottom());
    front.lineTo(photo.left(), photo.bottom());
    front.closeSubpath();
    p.setBrush(QColor(0x24, 0x70, 0x2c));
    p.drawPath(front);
    // The corners sit on the frame, so with the clip still on only a sliver of each would appear.
    // A triangle's slanted side runs where the distances from the two frame edges add up to 22;
    // the photo's corner lies at 9 + 9 = 18, so the triangle just covers it.
    p.setClipping(false);
    // Photo corners.
    p.setBrush(QColor(0x20, 0x20, 0x20));
    // Fills a triangle with the painter's current brush and no pen; drawPolygon joins the last
    // point to the first. The calls pass a frame corner and two points 22 units inward along its
    // edges, hence the minus signs on the right and at the bottom.
    auto corner = [&](QPointF a, QPointF b, QPointF c) {
        QPolygonF t;
        t << a << b << c;
        p.drawPolygon(t);
    };
    corner(frame.topLeft(), frame.topLeft() + QPointF(22, 0), frame.topLeft() + QPointF(0, 22));
    corner(frame.topRight(), frame.topRight() + QPointF(-22, 0), frame.topRight() + QPointF(0, 22));
    corner(frame.bottomLeft(), frame.bottomLeft() + QPointF(22, 0),
           frame.bottomLeft() + QPointF(0, -22));
    corner(frame.bottomRight(), frame.bottomRight() + QPointF(-22, 0),
           frame.bottomRight() + QPointF(0, -22));
    // Brings back the upright coordinates from before the photograph. Without it the title plate
    // would be tilted and shifted by (142, 118).
    p.restore();

    // Title plate.
    p.setPen(QPen(QColor(0xe0, 0xb8, 0x50), 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(98, 196, 92, 20), 4, 4);
    return img;
}

// The Drop and Paste dialogs' icon: an outline row with a branch that may go above or below.
QImage PlaceIcon()
{
    // Shapes are placed directly in pixels, unlike in ProgramIcon, so a larger size would enlarge
    // only the canvas. The drawing is symmetrical about y = 16: a change above needs its
    // counterpart at 32 - y.
    const int size = 32;
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The first item, in the middle.
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1));
    p.setBrush(QColor(0xff, 0xff, 0xff));
    // Half coordinates centre the 1-pixel pen on a pixel: a line at 2.5 covers 2 to 3 exactly,
    // while antialiasing would smear a line at 2 over two pixels. The box therefore fills pixels 2
    // to 9 across and 12 to 19 down.
    p.drawRect(QRectF(2.5, 12.5, 7, 7));
    p.setBrush(QColor(0x50, 0x50, 0x50));
    p.setPen(Qt::NoPen);
    // Without a pen a shape fills exactly its rectangle, so here whole numbers give the sharp
    // edges: rows 15 and 16.
    p.drawRect(QRectF(12, 15, 10, 2));
    // Arrows up and down.
    p.setBrush(QColor(0x20, 0x58, 0xc8));
    QPolygonF up;
    // The tip is at y = 1 and the shaft ends at 12; the other arrow mirrors this, with its tip at
    // 31 and its shaft ending at 20.
    up << QPointF(26, 1) << QPointF(31, 8) << QPointF(28, 8) << QPointF(28, 12)
       << QPointF(24, 12) << QPointF(24, 8) << QPointF(21, 8);
    p.drawPolygon(up);
    QPolygonF down;
    down << QPointF(26, 31) << QPointF(31, 24) << QPointF(28, 24) << QPointF(28, 20)
         << QPointF(24, 20) << QPointF(24, 24) << QPointF(21, 24);
    p.drawPolygon(down);
    // Where the branch may land.
    p.setPen(QPen(QColor(0x28, 0xa0, 0x38), 1, Qt::DashLine));
    // Otherwise the blue of the arrows would fill both dashed frames.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2.5, 2.5, 17, 6));
    p.drawRect(QRectF(2.5, 23.5, 17, 6));
    return img;
}

// The drag cursor: an arrow with its tip at (1,1) above a wide framed bar, the outline row.
QImage DragCursor()
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    // This array doesn't pass through FromGrid, so nothing measures it. Its 17 rows and 12 columns
    // are repeated as loop bounds below and must change with the drawing.
    const char* arrow[] = {
        "k...........",
        "kk..........",
        "kwk.........",
        "kwwk........",
        "kwwwk.......",
        "kwwwwk......",
        "kwwwwwk.....",
        "kwwwwwwk....",
        "kwwwwwwwk...",
        "kwwwwwwwwk..",
        "kwwwwwkkkkk.",
        "kwwkwwk.....",
        "kwk.kwwk....",
        "kk..kwwk....",
        "k....kwwk...",
        ".....kwwk...",
        "......kk....",
    };
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 12; ++x) {
            char c = arrow[y][x];
            // Dots are skipped and keep the transparent fill. Adding 1 to both coordinates puts
            // the top left character at (1,1); a letter other than k is painted white.
            if (c != '.')
                img.setPixelColor(x + 1, y + 1, kPalette.at(c == 'k' ? 'k' : 'w'));
        }
    // The arrow's last row lands on y = 16 + 1 = 17, which leaves rows 18 and 19 clear. The bar
    // measures 30 by 8 pixels and keeps one pixel free at either side of the 32-pixel image.
    for (int y = 20; y <= 27; ++y)
        for (int x = 1; x <= 30; ++x) {
            bool edge = y == 20 || y == 27 || x == 1 || x == 30;
            img.setPixelColor(x, y, edge ? QColor(0, 0, 0) : QColor(255, 255, 255));
        }
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // Constructed before argc is tested: Qt removes the options it knows, such as -platform, from
    // argc and argv, so the test counts what is left for this tool.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RESOURCE_FOLDER\n", argv[0]);
        // Status 2 means wrong usage, 1 a bad grid or a file that can't be written, and 0 that the
        // pictures were saved.
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const Button& b : kButtons)
        Save(FromGrid(b.name, b.rows, 16, 15), root + "/toolbar/" + QString::number(b.id) + ".png");
    // The number is twice the picture's place, plus one for the selected form: the closed book has
    // place 1, so it gets 2 and 3.
    Save(TreeOpenBook(false), root + "/tree/0.png");
    Save(TreeOpenBook(true), root + "/tree/1.png");
    Save(TreeClosedBook(false), root + "/tree/2.png");
    Save(TreeClosedBook(true), root + "/tree/3.png");
    Save(TreePage(false), root + "/tree/4.png");
    Save(TreePage(true), root + "/tree/5.png");
    // Each size is drawn anew from the same coordinates, not shrunk from the largest. The file
    // without a suffix holds the 32-pixel picture.
    Save(ProgramIcon(32), root + "/icons/128.png");
    Save(ProgramIcon(16), root + "/icons/128-16.png");
    Save(ProgramIcon(48), root + "/icons/128-48.png");
    Save(ProgramIcon(256), root + "/icons/128-256.png");
    Save(PlaceIcon(), root + "/icons/133.png");
    Save(DragCursor(), root + "/cursors/163.png");
    return 0;
}
