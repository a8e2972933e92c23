#pragma once
// The mail command in place of a mail library: the program named in the settings store
// ("Mail", "MailCommand"), or else the desktop's xdg-email, looked for on the PATH once, when
// it is first needed (the first time the E-Mail command's availability is asked), and kept
// for the rest of the run.

#include <QString>
#include <string>

// The program found, as a path; empty when there is none.
const std::string& MailCommandPath();
bool IsMailCommandAvailable();
// The command as the user knows it: the name in the store, or "xdg-email".
QString MailCommandName();

// Looks again at the next use (tests change the store and the PATH between cases).
void ForgetMailCommandForTesting();
