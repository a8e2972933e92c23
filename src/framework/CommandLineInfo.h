#pragma once
// The command line as the framework reads it: the first argument that is not a switch is the
// file to open; switches begin with "-" or "/".

#include <QString>
#include <QStringList>

class CommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister };

    virtual ~CommandLineInfo() = default;
    // param is the argument without its leading "-" or "/" when isFlag.
    virtual void ParseParam(const QString& param, bool isFlag, bool isLast);

    ShellCommand shellCommand = FileNew;
    QString fileName;
    QString printerName, driverName, portName;
    bool showSplash = true;

private:
    int printToFields_ = 0;
};

// Splits the arguments (without the program name) and hands each to info.ParseParam.
// On this system an absolute path also begins with "/": such an argument is a switch only
// when it holds no further "/" and names no existing file.
void ParseCommandLine(CommandLineInfo& info, const QStringList& args);
