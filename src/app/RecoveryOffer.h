#pragma once
// At start, the recovery copies that an interrupted save or a program ended with unsaved
// changes left behind. A copy whose album is whole is dropped without a word; for any other
// the user is told which album it was and chooses: put the old album back (or open the
// unsaved changes), keep the copy aside, or discard it. Closing the window decides nothing:
// the copy is offered again at the next start.

#include "Recovery.h"

#include <optional>

namespace recovery_dialog {
constexpr int IDD_RECOVERY = 200;
constexpr int IDC_TEXT = 1200;
constexpr int IDC_NOTE = 1201;
constexpr int IDC_PUT_BACK = 1202; // "Open the Changes" for unsaved changes
constexpr int IDC_KEEP_ASIDE = 1203;
constexpr int IDC_DISCARD = 1204;
} // namespace recovery_dialog

// Offers every recovery copy that no running instance holds. Returns the unsaved changes the
// user chose to open (at most one), still locked: the caller opens them and then discards the
// copy.
std::optional<recovery::Found> OfferRecoveryCopies();
