#pragma once
// Sending the pending pictures through the mail command, and the whole E-Mail Picture(s) run
// that the outline command and the search results share.

#include "ItemList.h"
#include "OutlineTree.h"

// Builds the message of the pending pictures and hands it to the mail command, with the
// program's windows disabled while it runs (they still repaint). The command's own window
// may stay open until the user is done with it: after a few seconds a command still running
// counts as handed over. A command that is missing, fails or is stopped, or a picture file
// that is not there, gets a message saying so. The list itself is left as it is. True when the
// message was handed over; nothing happens for an empty list.
bool SendPendingPictures(const OutlineTree& tree, const ItemList& pending);

// The E-Mail Picture(s) dialog over the pending list and the new items; OK and Send E-Mail
// make its rows the pending list, and Send E-Mail then sends them. Returns the dialog's result.
int EmailPictures(const OutlineTree& tree, TrackedItemList& pending, const ItemList& newItems);

// How long the mail command is waited for before it counts as handed over.
constexpr int kMailHandOverMs = 4000;
// Tests that leave a command running wait less.
void SetMailHandOverMsForTesting(int milliseconds);
