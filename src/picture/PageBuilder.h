#pragma once
// The picture page: the small HTML page that shows one item's title, picture and caption,
// and the rules that turn a stored picture location into the address the page uses.
// Plain text work; the picture pane writes the result to its page file.

#include <functional>
#include <string>
#include <string_view>

// Escapes a title for HTML: the characters " # & < > % $ @ as character references, and
// every character outside ASCII as its Unicode code point ("&#233;" for e acute). The text is
// read by the outline's text rule (Text.h): UTF-8, or Windows-1252 as a whole.
std::string EscapeHtml(std::string_view text);

// A caption holding both "<" and ">" is HTML and stays as it is; otherwise every carriage
// return becomes "<BR>\n". Nothing else is escaped.
std::string CaptionToHtml(std::string_view caption);

// The local file path (drive form) of a stored picture location, after disc mode, the
// program-folder form and the "PictureDriveLetter" setting; empty for a location without a
// backslash (no location, or a web address).
std::string ResolvePicturePath(std::string_view location);

// The host file of a stored picture location (after ResolvePicturePath and the drive table),
// for everything that opens the picture. A location that is not UTF-8 (written on Windows)
// names the file by its bytes when a file has that name, else by its text in UTF-8. Empty
// when the location has no drive the table knows, or no backslash.
std::string PictureHostPath(std::string_view location);

// The address the page shows a picture from: "file://" and the percent-encoded host path for
// a local location, "http://" and the web address for the rest; empty for no location.
std::string PictureAddress(std::string_view location);

// Pictures the browser cannot show itself (HEIC) are shown through a file made from them:
// the converter gets the host path and gives the file to show instead, or an empty text to
// show the file as it is. None is set by default.
void SetPagePictureConverter(std::function<std::string(const std::string& hostPath)> converter);

// The script element's own text (between its tags, line ends as the browser reads them);
// the page's security policy lets exactly this text run.
std::string ScriptBody(std::string_view script);

// The whole page for one item, in UTF-8. `script` is the page script with the scale mode
// already in it; `htmlText` is the user's own HTML for the picture window, shown below the
// caption.
std::string BuildItemPage(std::string_view title, std::string_view caption,
                          std::string_view location, const std::string& script,
                          const std::string& htmlText);

// The page script, a text of the program's resources, with its "%d" filled with the scale mode
// (by the resource strings' formatter, as every such text is).
std::string FormatPageScript(std::string_view script, int scaleMode);
