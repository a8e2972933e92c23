#include "MailMessage.h"

#include "Ids.h"
#include "PageBuilder.h"
#include "PrintfText.h"
#include "ResourceStrings.h"
#include "Text.h"

#include <sys/stat.h>
#include <unistd.h>

std::string LocationFileName(std::string_view location) {
    const std::size_t slash = location.rfind('\\');
    if (slash == std::string_view::npos)
        return std::string(location);
    return std::string(location.substr(slash + 1));
}

QString EmailRowText(const OutlineTree& tree, HTREEITEM item) {
    const CItemData* record = tree.GetItemData(item);
    if (!record)
        return {};
    return DecodeText(tree.GetItemText(item)) + QStringLiteral(" (") +
           DecodeText(LocationFileName(record->location)) + QLatin1Char(')');
}

MailMessage BuildPictureMessage(const OutlineTree& tree, const ItemList& pending) {
    MailMessage message;
    message.subject = LoadResString(ids::IDS_MAIL_SUBJECT);
    QString& note = message.noteText;
    for (const HTREEITEM item : pending) {
        const CItemData* record = tree.GetItemData(item);
        if (!record)
            continue;
        const QString title = DecodeText(tree.GetItemText(item));
        const std::string& location = record->location;
        if (location.find('\\') != std::string::npos) {
            note += PrintfResString(ids::IDS_MAIL_PICTURE_LINE,
                                    {title, DecodeText(LocationFileName(location))});
            MailAttachment file;
            file.path = PictureHostPath(location);
            // A drive the table does not know: the resolved location itself, which names no
            // file, so the mail command says the file is missing instead of dropping it.
            if (file.path.empty())
                file.path = ResolvePicturePath(location);
            file.fileName = DecodeText(location);
            message.attachments.push_back(std::move(file));
        } else {
            note += PrintfResString(ids::IDS_MAIL_PICTURE_LINE, {title, DecodeText(location)});
        }
        const QString caption = DecodeText(record->caption).trimmed();
        if (!caption.isEmpty())
            note += PrintfResString(ids::IDS_MAIL_CAPTION_LINE, {caption});
        note += LoadResString(ids::IDS_MAIL_EMPTY_LINE);
    }
    note += LoadResString(ids::IDS_MAIL_CLOSING);
    return message;
}

std::string FirstMissingAttachment(const MailMessage& message) {
    for (const MailAttachment& file : message.attachments) {
        struct stat info;
        if (::stat(file.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            ::access(file.path.c_str(), R_OK) != 0)
            return file.path;
    }
    return {};
}

std::vector<std::string> MailCommandArguments(const MailMessage& message) {
    // The command takes lines ended by LF and ends them as a mail's lines itself.
    QString body = message.noteText;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    std::vector<std::string> args = {"--utf8", "--subject", EncodeText(message.subject), "--body",
                                     EncodeText(body)};
    for (const MailAttachment& file : message.attachments) {
        args.push_back("--attach");
        args.push_back(file.path);
    }
    return args;
}
