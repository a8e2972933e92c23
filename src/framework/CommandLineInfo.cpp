/*
 * Sorts command line arguments into a shell command, a file name and print-to fields.
 * ParseCommandLine decides for each argument in turn whether it is a switch and passes it to
 * ParseParam, which keeps its state in the info object, so the arguments must arrive in order and
 * the last one must be marked as such.
 */
#include "CommandLineInfo.h"

#include <QFileInfo>

void CommandLineInfo::ParseParam(const QString& param, bool isFlag, bool isLast) {
    if (isFlag) {
        const QString p = param;
        if (p.compare(QLatin1String("pt"), Qt::CaseInsensitive) == 0) {
            shellCommand = FilePrintTo;
            // In "-pt a.txt P D O" the file name is taken first; P, D and O then count this down
            // to 0, and later arguments are ignored.
            printToFields_ = 3;
        } else if (p.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0) {
            shellCommand = FilePrint;
        } else if (p.compare(QLatin1String("dde"), Qt::CaseInsensitive) == 0) {
            shellCommand = FileDDE;
        } else if (p.compare(QLatin1String("Unregister"), Qt::CaseInsensitive) == 0 ||
                   p.compare(QLatin1String("Unregserver"), Qt::CaseInsensitive) == 0) {
            shellCommand = AppUnregister;
        } else if (p.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0 ||
                   p.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0) {
            showSplash = false;
        }
    } else if (printToFields_ > 0 && !fileName.isEmpty()) {
        // The print-to command's printer, driver and port follow the file name.
        if (printerName.isEmpty())
            printerName = param;
        else if (driverName.isEmpty())
            driverName = param;
        else
            portName = param;
        --printToFields_;
    } else if (fileName.isEmpty()) {
        fileName = param;
    }
    // Only the default changes to FileOpen, so "-p a.txt" still prints.
    if (isLast && shellCommand == FileNew && !fileName.isEmpty())
        shellCommand = FileOpen;
}

void ParseCommandLine(CommandLineInfo& info, const QStringList& args) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        bool isFlag = false;
        if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            isFlag = true;
        } else if (a.startsWith(QLatin1Char('/')) && a.size() > 1) {
            // "/pt" is a switch; "/tmp/a.txt" has a second slash and stays a file name.
            isFlag = a.indexOf(QLatin1Char('/'), 1) < 0 && !QFileInfo(a).isFile();
        }
        info.ParseParam(isFlag ? a.mid(1) : a, isFlag, i == args.size() - 1);
    }
}
