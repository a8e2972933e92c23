#pragma once
// Strings of the resource table as QString, and the two halves of a command's prompt.

#include <QString>

// The string with this id; empty when the table has none.
QString LoadResString(int id);
// A command's prompt "status text\ntooltip": the status-bar part and the tooltip part.
QString PromptStatusText(int commandId);
QString PromptTipText(int commandId);
