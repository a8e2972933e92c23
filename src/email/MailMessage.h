#pragma once
// The message that carries pending pictures: a fixed subject, a note text with one paragraph
// per picture (its title, its file name or web address, its caption) and a fixed closing,
// and one attachment per local picture. Plain data, built from the outline; the mail command
// gets it as an argument vector.

#include "ItemList.h"
#include "OutlineTree.h"

#include <QString>
#include <string>
#include <string_view>
#include <vector>

struct MailAttachment {
    std::string path; // the host file, after the drive-letter setting, disc mode and the drives
    QString fileName; // the picture location as stored, as the message's name for the file
};

struct MailMessage {
    QString subject;  // "Photographs from Albumora"
    QString noteText; // lines end in CR LF
    std::vector<MailAttachment> attachments;
};

// A caption as the text a reader of the picture page sees: tags removed, entities and
// character references decoded, <br> and the ends of paragraphs as line ends (CR LF), runs of
// white space folded to one space, each line without blanks at its ends.
QString CaptionReaderText(std::string_view caption);

// The part of a location after its last backslash (the whole location without one).
std::string LocationFileName(std::string_view location);

// The e-mail dialog's row for an item: its title, " (", the file name of its picture
// location (or the whole web address), ")". Empty for an item gone or without a record.
QString EmailRowText(const OutlineTree& tree, HTREEITEM item);

// The message for the pending entries, in their order. An entry whose item is gone or has no
// record gets no paragraph and no attachment; a location without a backslash is a web picture,
// named in the text and not attached.
MailMessage BuildPictureMessage(const OutlineTree& tree, const ItemList& pending);

// The first attachment whose file is not there (not a file, or not readable); empty when all
// are. The mail command would refuse the whole message for it.
std::string FirstMissingAttachment(const MailMessage& message);

// What the mail command (xdg-email's options) is given: "--utf8", "--subject" and the
// subject, "--body" and the note text with its lines ended by LF alone, as the command takes
// them (xdg-email ends each line of the mail with CR LF itself), then "--attach" and the path for each attachment.
std::vector<std::string> MailCommandArguments(const MailMessage& message);
